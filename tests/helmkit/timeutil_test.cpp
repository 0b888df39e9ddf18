/*
 * Checks three things: sleepMs waits at least the requested milliseconds, it returns at once for
 * zero, negative values and the smallest 64-bit value, and unixTime falls between two calls to
 * std::time.
 */
#include "helmkit/timeutil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds elapsedSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(SleepMs, WaitsAtLeastTheGivenTime)
{
    const auto start = Clock::now();
    helmkit::sleepMs(30);
    EXPECT_GE(elapsedSince(start).count(), 30);
}

TEST(SleepMs, ReturnsAtOnceForZeroOrLess)
{
    const auto start = Clock::now();
    helmkit::sleepMs(0);
    helmkit::sleepMs(-5);
    helmkit::sleepMs(INT64_MIN);
    // The 20 ms bound covers all three calls together.
    EXPECT_LT(elapsedSince(start).count(), 20);
}

TEST(UnixTime, IsTheSystemClockInWholeSeconds)
{
    const std::time_t before = std::time(nullptr);
    const std::int64_t now = helmkit::unixTime();
    const std::time_t after = std::time(nullptr);
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

} // namespace
