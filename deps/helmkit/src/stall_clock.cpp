/*
 * Tracks the longest stretch between tick calls, minus the time the thread spent waiting for a
 * processor according to the kernel's per-thread scheduler statistics, so runnable-but-not-running
 * time does not count as a gap.
 */
#include "helmkit/stall_clock.h"

#include <algorithm>
#include <fstream>

namespace helmkit {

std::chrono::nanoseconds threadCpuWait()
{
    // Time on a processor, time waiting for one (both in nanoseconds), and the
    // number of times the thread ran.
    std::ifstream stats("/proc/thread-self/schedstat");
    std::uint64_t onCpu = 0;
    std::uint64_t waiting = 0;
    // When the file cannot be read, the wait is zero and gaps fall back to plain elapsed time.
    if (!(stats >> onCpu >> waiting))
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(waiting);
}

StallClock::StallClock() : lastTick_(std::chrono::steady_clock::now()), cpuWaitAtLastTick_(threadCpuWait()) {}

std::chrono::nanoseconds StallClock::gapUntil(std::chrono::steady_clock::time_point now, std::chrono::nanoseconds cpuWait) const
{
    const auto held = std::chrono::duration_cast<std::chrono::nanoseconds>(now - lastTick_) - (cpuWait - cpuWaitAtLastTick_);
    // Clamped so a wait larger than the elapsed time never gives a negative gap.
    return std::max(std::chrono::nanoseconds(0), held);
}

void StallClock::tick()
{
    const auto now = std::chrono::steady_clock::now();
    const auto cpuWait = threadCpuWait();
    longest_ = std::max(longest_, gapUntil(now, cpuWait));
    lastTick_ = now;
    cpuWaitAtLastTick_ = cpuWait;
}

std::chrono::milliseconds StallClock::longest() const
{
    // Counts the gap still open since the last tick, so a stall in progress already shows.
    const auto running = gapUntil(std::chrono::steady_clock::now(), threadCpuWait());
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::max(longest_, running));
}

void StallClock::reset()
{
    longest_ = std::chrono::nanoseconds(0);
}

} // namespace helmkit
