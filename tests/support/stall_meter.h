#pragma once

#include <chrono>
#include <memory>

namespace testsupport {

// Measures how long the calling thread's event loop goes without handling a
// timer that is due every 10 ms, less the time the thread waited for a processor
// meanwhile: the longest stall the window itself caused while the meter lives, the
// same on a quiet machine and on one with every core busy. Create and read it on
// the GUI thread; the stalls count only while the thread handles events (waitFor
// does).
class StallMeter {
public:
    StallMeter();
    ~StallMeter();
    StallMeter(const StallMeter&) = delete;
    StallMeter& operator=(const StallMeter&) = delete;

    // The longest time between two ticks so far, including the one running now.
    std::chrono::milliseconds longest() const;

private:
    struct Ticks;
    std::unique_ptr<Ticks> ticks_;
};

// How much longer than its reference, measured in the same test, a stall may be and
// still count as the noise of a loaded machine: `normal` in the normal build, four
// times that under AddressSanitizer, which runs the program several times slower and
// its noise with it. Also the longest a stall may be at all, beside that comparison: a
// slowness the reference shares (a fixed wait in every rebuild of a page) passes the
// comparison, not a limit of its own.
constexpr std::chrono::milliseconds stallAllowance(std::chrono::milliseconds normal)
{
#ifdef __SANITIZE_ADDRESS__
    return 4 * normal;
#else
    return normal;
#endif
}

} // namespace testsupport
