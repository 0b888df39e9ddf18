// loopPost: the caller's thread keeps handling events while a pool thread does the
// request, and a wait cut short leaves the caller's values alone and ends the request.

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

TEST_F(WaitingRequest, WaitCutShortReturnsZeroLeavesTheCallersValuesAndEndsTheJob)
{
    // An answer that takes 10 s to arrive: the job must not wait for it once nobody
    // waits for the job (a quit waits for the pool's jobs).
    service.answerDripping(R"({"description":"d","downloadurl":"/u.exe","version":"9.9.9","pad":")"
                               + std::string(160, 'x') + "\"}",
                           std::chrono::milliseconds(50));
    apifox::UpdateInfo update;
    update.version = "mine";
    auto err = holder("untouched");
    std::atomic<int> result = -1;

    // The waiting thread's event loops are ended as an application quit ends them,
    // once the request has reached the service.
    QThread* caller = QThread::create([&] {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (service.requestCount() == 1)
                QThread::currentThread()->exit(0);
        });
        poll.start(10);
        result = loopPost(update, service.base(), "/pc_version.php", FormParams{}, err, nullptr);
    });
    caller->start();
    ASSERT_TRUE(caller->wait(5000));
    delete caller;

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(pool.waitForDone(5000)) << "the job waited for the answer nobody will see";
    EXPECT_EQ(update.version, "mine");
    EXPECT_EQ(*err, "untouched");
    EXPECT_EQ(service.requestCount(), 1u);
}

} // namespace
