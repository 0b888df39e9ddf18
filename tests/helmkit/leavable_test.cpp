// Work that may wait in the kernel without end runs where the program's quit leaves
// it: the caller gets the work's result while nothing ends the waits, and is free at
// once when the quit comes, whatever the work still waits for.

#include "helmkit/leavable.h"
#include "helmkit/process.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

TEST(Leavable, GivesTheResultOfWorkThatEnds)
{
    EXPECT_EQ(helmkit::leavable<int>([] { return 42; }), 42);
    EXPECT_EQ(helmkit::leavable<int>([]() -> int { throw std::runtime_error("no result"); }), std::nullopt);
}

// A gate the work waits at until the test opens it (as a stopped share might never).
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
};

TEST(Leavable, TheQuitLeavesWorkThatWaits)
{
    auto gate = std::make_shared<Gate>();
    const auto waitAtTheGate = [gate] {
        std::unique_lock lock(gate->mutex);
        gate->opened.wait(lock, [&] { return gate->open; });
        return 1;
    };
    std::atomic<bool> returned = false;
    std::optional<int> result = 0;
    std::thread caller([&] {
        result = helmkit::leavable<int>(waitAtTheGate);
        returned = true;
    });
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(returned) << "the caller did not wait for the work";
    {
        const helmkit::ChildWaitsEnded quit;
        EXPECT_TRUE(testsupport::waitFor([&] { return returned.load(); })) << "the quit did not leave the work";
        EXPECT_EQ(helmkit::leavable<int>(waitAtTheGate), std::nullopt) << "work was started during the quit";
    }
    caller.join();
    EXPECT_EQ(result, std::nullopt);
    {
        std::lock_guard lock(gate->mutex);
        gate->open = true;
    }
    gate->opened.notify_all();
}

} // namespace
