#include "helmkit/stall_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <pthread.h>
#include <sched.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

std::chrono::nanoseconds threadCpuTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Keeps the calling thread on a processor for `work` of its own time.
void spinFor(std::chrono::nanoseconds work)
{
    const auto start = threadCpuTime();
    while (threadCpuTime() - start < work) {
    }
}

void pinToProcessor(pthread_t thread, int processor)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    ASSERT_EQ(pthread_setaffinity_np(thread, sizeof set, &set), 0);
}

int currentProcessor()
{
    const int processor = sched_getcpu();
    return processor < 0 ? 0 : processor;
}

// A thread that shares its processor with another busy one waits for it about as
// long as it works; the clock counts the work alone, however long the wait.
TEST(StallClock, CountsWhatTheThreadHeldNotItsWaitForAProcessor)
{
    const int processor = currentProcessor();
    std::atomic<bool> stop{false};
    std::thread rival([&] {
        while (!stop)
            spinFor(1ms);
    });
    pinToProcessor(rival.native_handle(), processor);

    std::chrono::nanoseconds worked{};
    std::chrono::nanoseconds wall{};
    std::chrono::milliseconds held{};
    std::thread measured([&] {
        pinToProcessor(pthread_self(), processor);
        std::this_thread::sleep_for(20ms); // the rival is running
        helmkit::StallClock clock;
        const auto wallStart = std::chrono::steady_clock::now();
        const auto cpuStart = threadCpuTime();
        spinFor(100ms);
        worked = threadCpuTime() - cpuStart;
        wall = std::chrono::steady_clock::now() - wallStart;
        clock.tick();
        held = clock.longest();
    });
    measured.join();
    stop = true;
    rival.join();

    ASSERT_GT(wall, worked + 50ms) << "the rival did not share the processor; nothing to tell apart";
    EXPECT_GE(held, std::chrono::duration_cast<std::chrono::milliseconds>(worked) - 1ms);
    EXPECT_LE(held, std::chrono::duration_cast<std::chrono::milliseconds>(worked) + 25ms)
        << "the wait for the processor counted as a stall";
}

// Sleeping or waiting for someone else is a stall of the thread's own making.
TEST(StallClock, CountsASleepWholeAndForgetsItOnReset)
{
    helmkit::StallClock clock;
    std::this_thread::sleep_for(60ms);
    clock.tick();
    EXPECT_GE(clock.longest(), 60ms);

    clock.reset();
    clock.tick();
    EXPECT_LT(clock.longest(), 60ms);
}

} // namespace
