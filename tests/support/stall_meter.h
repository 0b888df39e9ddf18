#pragma once

#include <chrono>
#include <memory>

namespace testsupport {

// Measures how long the calling thread's event loop goes without handling a
// timer that is due every 10 ms: the longest stall of a window while the meter
// lives (a test prints it; it asserts no timing). Create and read it on the GUI
// thread; the stalls count only while the thread handles events (waitFor does).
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

} // namespace testsupport
