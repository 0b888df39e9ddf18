// loopPost: the caller's thread keeps handling events while a pool thread does the
// request, and a wait cut short leaves the caller's values alone.

#include "client_fixture.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using webtest::holder;

using WaitingRequest = webtest::ClientTest;

void answerSlowly(webtest::FakeService& service, int ms, const std::string& body)
{
    service.answer([ms, body](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        res.set_content(body, "application/json");
    });
}

TEST_F(WaitingRequest, CallerHandlesEventsWhileItWaits)
{
    answerSlowly(service, 300, R"({"description":"d","downloadurl":"/u.exe","version":"1.2.0"})");
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    timer.start(20);

    apifox::UpdateInfo update;
    auto err = holder();
    EXPECT_EQ(loopPost(update, service.base(), "/pc_version.php", FormParams{{"v", "1.0.0"}}, err, nullptr), 1);
    EXPECT_EQ(update.version, "1.2.0");
    EXPECT_GE(ticks, 5);
}

TEST_F(WaitingRequest, JobFailureReachesTheCallersHolder)
{
    service.answerJson(R"({"status":0,"msg":"停服"})");
    nlohmann::json answer;
    auto err = holder("earlier");
    EXPECT_EQ(loopPost(answer, service.base(), "/clientapi/", FormParams{}, err, nullptr), 0);
    EXPECT_EQ(*err, "停服");
}

TEST_F(WaitingRequest, WaitCutShortReturnsZeroAndLeavesTheCallersValues)
{
    answerSlowly(service, 400, R"({"description":"d","downloadurl":"/u.exe","version":"9.9.9"})");
    apifox::UpdateInfo update;
    update.version = "mine";
    auto err = holder("untouched");
    std::atomic<int> result = -1;

    // The waiting thread's event loops are ended as an application quit ends them.
    QThread* caller = QThread::create([&] {
        QTimer::singleShot(50, [] { QThread::currentThread()->exit(0); });
        result = loopPost(update, service.base(), "/pc_version.php", FormParams{}, err, nullptr);
    });
    caller->start();
    ASSERT_TRUE(caller->wait(5000));
    delete caller;

    EXPECT_EQ(result, 0);
    pool.waitForDone();  // the job ends on its own; its outcome must go nowhere
    EXPECT_EQ(update.version, "mine");
    EXPECT_EQ(*err, "untouched");
    EXPECT_EQ(service.requestCount(), 1u);
}

} // namespace
