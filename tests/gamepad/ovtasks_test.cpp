#include "virtual_pad.h"

#include "support/wait.h"

#include "utils/Config.h"
#include "utils/ovtasks.h"

#include <gamepad/gamepad.h>

#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using testsupport::VirtualPad;
using testsupport::waitFor;

namespace {

class OvTasksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gamepad::listDevices();  // the back-end is up before the watcher's first look
        QObject::connect(tasks.get(), &OvTasks::gamepadsChanged, &receiver,
                         [this](int num) { reports.push_back(num); });
    }

    void TearDown() override
    {
        tasks.reset();
        pads.clear();
        ASSERT_TRUE(waitFor([] { return gamepad::listDevices().empty(); }));
    }

    VirtualPad& attachAndWait()
    {
        pads.push_back(std::make_unique<VirtualPad>());
        const std::size_t count = pads.size();
        EXPECT_TRUE(waitFor([count] { return gamepad::listDevices().size() == count; }));
        return *pads.back();
    }

    bool reportsBecome(const std::vector<int>& expected)
    {
        return waitFor([&] { return reports == expected; });
    }

    std::unique_ptr<OvTasks> tasks = std::make_unique<OvTasks>();
    QObject receiver;  // on the test's thread, so reports arrive queued
    std::vector<int> reports;
    std::vector<std::unique_ptr<VirtualPad>> pads;
};

TEST_F(OvTasksTest, ReportsAPadArrivingAndLeaving)
{
    tasks->start();
    QTest::qWait(300);
    EXPECT_TRUE(reports.empty()) << "nothing to report without pads";
    EXPECT_FALSE(hasXInputPad());

    attachAndWait();
    EXPECT_TRUE(reportsBecome({1}));
    EXPECT_EQ(tasks->gamepadCount, 1);
    EXPECT_TRUE(hasXInputPad());

    pads.clear();
    EXPECT_TRUE(reportsBecome({1, 0})) << ::testing::PrintToString(reports);
    EXPECT_EQ(tasks->gamepadCount, 0);
    EXPECT_FALSE(hasXInputPad());
}

TEST_F(OvTasksTest, FirstLookReportsPadsAlreadyThere)
{
    attachAndWait();
    attachAndWait();
    tasks->start();
    EXPECT_TRUE(waitFor([&] { return reports == std::vector<int>{2}; }))
        << ::testing::PrintToString(reports);
}

TEST_F(OvTasksTest, APadChangingSlotIsReportedEvenWithTheSameCount)
{
    attachAndWait();
    tasks->start();
    ASSERT_TRUE(reportsBecome({1}));

    // Right after a look: the next one sees the second pad in slot 1 alone.
    attachAndWait();
    pads.erase(pads.begin());
    ASSERT_TRUE(waitFor([] { return gamepad::listDevices().size() == 1; }));
    EXPECT_TRUE(reportsBecome({1, 1})) << ::testing::PrintToString(reports);
}

TEST_F(OvTasksTest, StartsAgainAfterStop)
{
    tasks->start();
    tasks->stop();
    tasks->start();
    attachAndWait();
    EXPECT_TRUE(reportsBecome({1})) << ::testing::PrintToString(reports);
}

class OvTasksShutdown : public OvTasksTest, public ::testing::WithParamInterface<int> {};

TEST_P(OvTasksShutdown, DestructionEndsTheLoopWithinOnePass)
{
    tasks->start();
    QTest::qWait(GetParam());
    const auto before = std::chrono::steady_clock::now();
    tasks.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(400));
}

// Right after start, and while the loop sleeps between looks.
INSTANTIATE_TEST_SUITE_P(Delays, OvTasksShutdown, ::testing::Values(0, 300),
                         [](const auto& info) { return "After" + std::to_string(info.param) + "ms"; });

// A look at the pads that blocks until the gate opens.
struct Gate {
    std::mutex mutex;
    std::condition_variable change;
    bool open = false;
    std::atomic<bool> looking{false};

    void pass()
    {
        looking = true;
        std::unique_lock lock(mutex);
        change.wait(lock, [this] { return open; });
    }
    bool waitOpen(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return change.wait_for(lock, limit, [this] { return open; });
    }
    void openNow()
    {
        std::lock_guard lock(mutex);
        open = true;
        change.notify_all();
    }
};

// The controller library's start can hang for ever (on the session bus): the
// watcher's end does not wait for a look that blocks, and that look, ending later,
// reports nothing of a watcher that is gone.
TEST(OvTasksBlockedLook, EndsWithoutWaitingForTheLook)
{
    const auto gate = std::make_shared<Gate>();
    auto tasks = std::make_unique<OvTasks>(nullptr, [gate](int) {
        gate->pass();
        return true;
    });
    QObject receiver;
    std::vector<int> reports;
    QObject::connect(tasks.get(), &OvTasks::gamepadsChanged, &receiver, [&reports](int num) { reports.push_back(num); });
    tasks->start();
    ASSERT_TRUE(waitFor([&gate] { return gate->looking.load(); }));
    // Opens the gate should the end wait for the look, so that the test ends.
    std::thread watchdog([gate] {
        if (!gate->waitOpen(testsupport::stretched()))
            gate->openNow();
    });

    tasks.reset();
    const bool endedWhileTheLookBlocked = !gate->waitOpen(std::chrono::milliseconds(0));
    gate->openNow();
    watchdog.join();

    EXPECT_TRUE(endedWhileTheLookBlocked);
    QTest::qWait(400);  // the look ends, and the loop after it
    EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

} // namespace
