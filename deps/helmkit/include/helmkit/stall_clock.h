#pragma once

#include <chrono>
#include <cstdint>

namespace helmkit {

// How long the calling thread has been ready to run but waiting for a processor
// since it started, as the kernel's scheduling statistics count it; zero where they
// cannot be read.
std::chrono::nanoseconds threadCpuWait();

// The longest gap between two calls of tick() on one thread, less the time that
// thread spent waiting for a processor within the gap: how long the thread held up
// its own work, whatever else the machine was running. A gap in which the thread
// sleeps or waits for another thread or process still counts whole. Use it on the
// thread that ticks only.
class StallClock {
public:
    StallClock();

    // Ends the current gap and starts the next.
    void tick();

    // The longest gap since construction or the last reset, the one running now
    // included.
    std::chrono::milliseconds longest() const;

    // Forgets the gaps measured so far; the gap running now goes on.
    void reset();

private:
    // The gap from the last tick to `now`, less the processor wait within it.
    std::chrono::nanoseconds gapUntil(std::chrono::steady_clock::time_point now, std::chrono::nanoseconds cpuWait) const;

    std::chrono::steady_clock::time_point lastTick_;
    std::chrono::nanoseconds cpuWaitAtLastTick_;
    std::chrono::nanoseconds longest_{0};
};

} // namespace helmkit
