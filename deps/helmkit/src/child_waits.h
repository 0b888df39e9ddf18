#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

// What every wait on a child program shares: the end of the waits for the
// program's quit (ChildWaitsEnded, process.h) and the time left of a deadline.
namespace helmkit {

class Process;

namespace detail {

using Clock = std::chrono::steady_clock;

// True while a ChildWaitsEnded object lives.
bool childWaitsAreEnded();

// An eventfd that is readable while the waits are ended, for poll() beside what a
// wait watches; -1 when none could be made (a wait then looks at
// childWaitsAreEnded between short polls).
int childWaitsEndedEvent();

// A Process for a child this library started by other means than Process::start
// (with its output on a pipe): its waits and its end work as for any other.
Process adoptChild(int pid);

// The deadline `ms` milliseconds from now; none for a negative value.
inline std::optional<Clock::time_point> deadlineIn(std::int64_t ms)
{
    if (ms < 0)
        return std::nullopt;
    return Clock::now() + std::chrono::milliseconds(ms);
}

// Milliseconds left until the deadline, for poll(); -1 waits without a limit.
inline int remainingMs(std::optional<Clock::time_point> deadline)
{
    if (!deadline)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
}

} // namespace detail
} // namespace helmkit
