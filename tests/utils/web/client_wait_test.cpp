// Waiting requests (loopPost, and the requests of dialogs made the same way): the
// caller's thread keeps handling events while a pool thread does the request, and a
// wait cut short (a quit) leaves the caller's values alone and ends the request.

#include "client_fixture.h"

#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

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

struct CutShortCase {
    const char* name;
    // Sends the request and waits; `untouched`: the caller's values are as they were.
    std::function<int(const std::filesystem::path& dir, const std::string& base, std::shared_ptr<std::string> err,
                      bool& untouched)>
        send;
};

void PrintTo(const CutShortCase& c, std::ostream* out)
{
    *out << c.name;
}

class WaitCutShort : public WaitingRequest, public ::testing::WithParamInterface<CutShortCase> {};

TEST_P(WaitCutShort, ReturnsZeroLeavesTheCallersValuesAndEndsTheJob)
{
    // An answer that takes 10 s to arrive: the job must not wait for it once nobody
    // waits for the job (a quit waits for the pool's jobs).
    service.answerDripping(R"({"code":1,"status":1,"msg":"m","version":"9.9.9","pad":")" + std::string(160, 'x') + "\"}",
                           std::chrono::milliseconds(50));
    auto err = holder("untouched");
    std::atomic<int> result = -1;
    bool untouched = false;

    // The waiting thread's event loops are ended as an application quit ends them,
    // once the request has reached the service.
    QThread* caller = QThread::create([&] {
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (service.requestCount() == 1)
                QThread::currentThread()->exit(0);
        });
        poll.start(10);
        result = GetParam().send(dir.path(), service.base(), err, untouched);
    });
    caller->start();
    ASSERT_TRUE(caller->wait(5000)) << "the caller waited for the answer";
    delete caller;

    EXPECT_EQ(result, 0);
    EXPECT_TRUE(pool.waitForDone(5000)) << "the job waited for the answer nobody will see";
    EXPECT_TRUE(untouched);
    EXPECT_EQ(*err, "untouched");
    EXPECT_EQ(service.requestCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WaitCutShort,
    ::testing::Values(
        CutShortCase{"UpdateCheck",
                     [](const std::filesystem::path&, const std::string& base, std::shared_ptr<std::string> err,
                        bool& untouched) {
                         apifox::UpdateInfo update;
                         update.version = "mine";
                         const int result = loopPost(update, base, "/pc_version.php", FormParams{}, err, nullptr);
                         untouched = update.version == "mine";
                         return result;
                     }},
        // The feedback dialog's uploads (and the crash upload, in the start-up chain).
        CutShortCase{"Upload",
                     [](const std::filesystem::path& dir, const std::string&, std::shared_ptr<std::string> err,
                        bool& untouched) {
                         const std::filesystem::path file = dir / "orvane.log";
                         std::ofstream(file) << "log line\n";
                         std::vector<apifox::UploadRes> results(1);
                         const int result = OVHttp::upload({file.wstring()}, results, err);
                         untouched = results.size() == 1;
                         return result;
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
