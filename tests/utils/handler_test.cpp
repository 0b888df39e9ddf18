/*
 * Checks the process-wide dispatcher that runs work on the GUI thread. Before init it drops work,
 * and init called from a worker first creates nothing and returns false. Once the GUI thread has
 * initialised, init from any thread returns true. Work posted from the GUI thread runs at once,
 * inside the call, while work from other threads waits until the GUI thread handles its events and
 * then runs in posting order. The cases rely on a fresh process each, because they never reset
 * instance.
 */
#include "utils/Handler.h"

#include "support/wait.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Handler::instance is process-wide; these cases run in order within one process
// (CTest starts one process per case, so each sees a fresh state).
TEST(Handler, DropsWorkBeforeInit)
{
    // ASSERT rather than EXPECT, because the rest of this case tells nothing if an earlier case
    // already created the instance.
    ASSERT_EQ(Handler::instance, nullptr);
    bool ran = false;
    Handler::runInMain([&] { ran = true; });
    // Handling events here shows the work was dropped, not merely queued.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(Handler, InitOnAWorkerCreatesNothing)
{
    bool result = true;
    std::thread([&] { result = Handler::init(); }).join();
    EXPECT_FALSE(result);
    EXPECT_EQ(Handler::instance, nullptr);
    ASSERT_TRUE(Handler::init());
    std::thread([&] { result = Handler::init(); }).join();
    EXPECT_TRUE(result);
}

TEST(Handler, RunsAtOnceOnTheGuiThread)
{
    ASSERT_TRUE(Handler::init());
    std::vector<int> order;
    Handler::runInMain([&] {
        order.push_back(1);
        // A nested call on the GUI thread also runs at once, so 2 lands between 1 and 3.
        Handler::runInMain([&] { order.push_back(2); });
        order.push_back(3);
    });
    order.push_back(4);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(Handler, QueuesWorkFromOtherThreadsInOrder)
{
    ASSERT_TRUE(Handler::init());
    std::vector<int> seen;
    std::atomic<bool> returned{false};
    QThread* gui = QThread::currentThread();
    std::atomic<bool> allOnGui{true};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            Handler::runInMain([&, i] {
                allOnGui = allOnGui && QThread::currentThread() == gui;
                seen.push_back(i);
            });
        returned = true;
    });
    worker.join();
    EXPECT_TRUE(returned);
    // The worker has returned but the test thread has not yet handled events, so any entry here
    // would mean work ran off the GUI thread or too early.
    EXPECT_TRUE(seen.empty()) << "nothing runs before the GUI thread handles its events";
    EXPECT_TRUE(testsupport::waitFor([&] { return seen.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allOnGui);
}

} // namespace
