/*
 * Polls a window finder while the started program runs, up to kLimit.
 */
#include "StartWindowWatch.h"

namespace startwatch {

desktop::WindowId waitForWindow(helmkit::Process& process, const std::function<desktop::WindowId()>& find,
                                std::int64_t pollMs)
{
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    for (;;) {
        if (const desktop::WindowId window = find())
            return window;
        // waitFor serves as the pause between looks and ends the wait as soon as the program
        // exits.
        if (std::chrono::steady_clock::now() >= deadline || !process.isStarted() || process.waitFor(pollMs))
            return 0;
    }
}

} // namespace startwatch
