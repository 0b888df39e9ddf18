#include "helmkit/leavable.h"

#include "child_waits.h"
#include "helmkit/Minidmp.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

namespace helmkit {

namespace {

// How often a wait looks at the end of the waits when an event is missing.
constexpr int kLookMs = 10;

// What the waiting thread and the work's thread share; the last of them frees it.
struct LeavableWork {
    LeavableWork() = default;
    ~LeavableWork()
    {
        if (done >= 0)
            close(done);
    }
    LeavableWork(const LeavableWork&) = delete;
    LeavableWork& operator=(const LeavableWork&) = delete;

    std::mutex mutex;
    bool ended = false;  // under mutex
    const int done = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable once ended
};

} // namespace

bool runLeavable(std::function<void()> work)
{
    if (detail::childWaitsAreEnded())
        return false;
    auto state = std::make_shared<LeavableWork>();
    const auto run = [state, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            // The work ended without its result.
        }
        std::lock_guard lock(state->mutex);
        state->ended = true;
        if (state->done >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(state->done, &one, sizeof one);
        }
    };
    try {
        std::thread(withCrashStack(run)).detach();
    } catch (const std::system_error&) {
        run();
    }
    const int quit = detail::childWaitsEndedEvent();
    for (;;) {
        {
            std::lock_guard lock(state->mutex);
            if (state->ended)
                return true;
        }
        if (detail::childWaitsAreEnded())
            return false;
        pollfd events[2] = {{state->done, POLLIN, 0}, {quit, POLLIN, 0}};
        const int timeout = state->done < 0 || quit < 0 ? kLookMs : -1;
        if (poll(events, 2, timeout) < 0 && errno != EINTR)
            return false;
    }
}

} // namespace helmkit
