// A request ends by its deadline however slowly the service answers, and at once
// when its request group is cancelled: a window that goes, or a wait that was given
// up, never waits for the service.

#include "client_fixture.h"

#include "support/demo_service.h"
#include "support/wait.h"

#include <helmkit/request_watch.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using webtest::holder;

// A valid answer that takes 10 s to drip out, far longer than the deadlines here.
const std::string kSlowAnswer = R"({"status":1,"msg":")" + std::string(180, 'x') + R"("})";
constexpr auto kDripPause = 50ms;

class RequestEnd : public webtest::ClientTest {
protected:
    void SetUp() override
    {
        ClientTest::SetUp();
        OVHttpContext context = OVHttp::context();
        context.requestDeadline = 1s;
        context.uploadDeadline = 1s;
        OVHttp::setup(context);
        service.answerDripping(kSlowAnswer, kDripPause);
    }
};

struct DeadlineCase {
    const char* name;
    std::function<int(const std::string& base, const std::filesystem::path& dir, std::shared_ptr<std::string> err)>
        send;
};

void PrintTo(const DeadlineCase& c, std::ostream* out)
{
    *out << c.name;
}

class RequestDeadline : public RequestEnd, public ::testing::WithParamInterface<DeadlineCase> {};

TEST_P(RequestDeadline, DrippingAnswerEndsAtTheDeadline)
{
    auto err = holder();
    EXPECT_EQ(GetParam().send(service.base(), dir.path(), err), 1014);
    EXPECT_EQ(*err, "连接服务器超时，请检查网络后重试");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestDeadline,
    ::testing::Values(
        DeadlineCase{"Get",
                     [](const std::string& base, const std::filesystem::path&, std::shared_ptr<std::string> err) {
                         nlohmann::json out;
                         return get(out, base, "/any", err, nullptr);
                     }},
        DeadlineCase{"FormPost",
                     [](const std::string& base, const std::filesystem::path&, std::shared_ptr<std::string> err) {
                         nlohmann::json out;
                         return post(out, base, "/clientapi/", FormParams{{"model", "appstore"}}, err, nullptr);
                     }},
        DeadlineCase{"MultipartPost",
                     [](const std::string& base, const std::filesystem::path&, std::shared_ptr<std::string> err) {
                         nlohmann::json out;
                         return post(out, base, "/index/index/feedback/", FormItems{{"desc", "d", "", ""}}, err, nullptr);
                     }},
        DeadlineCase{"WaitingPost",
                     [](const std::string& base, const std::filesystem::path&, std::shared_ptr<std::string> err) {
                         nlohmann::json out;
                         return loopPost(out, base, "/clientapi/", FormParams{}, err, nullptr);
                     }},
        DeadlineCase{"Upload",
                     [](const std::string&, const std::filesystem::path& dir, std::shared_ptr<std::string> err) {
                         const std::filesystem::path file = dir / "orvane.log";
                         std::ofstream(file) << "log line\n";
                         std::vector<apifox::UploadRes> results;
                         return OVHttp::upload({file.wstring()}, results, err);
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// The address checks of a download (HEAD) end at the deadline too, also when the
// answer's status line and headers come a byte at a time, each byte well within the
// client's read time-out: the whole answer would take many deadlines.
class AddressCheckEnd : public RequestEnd {
protected:
    static constexpr auto kHeaderDrip = std::chrono::milliseconds(200);
    static constexpr const char* kFile = "/files/games/1000002.zip";

    void SetUp() override
    {
        RequestEnd::SetUp();
        demo = std::make_unique<testsupport::DemoService>(dir / "demo");
    }
    void TearDown() override
    {
        demo.reset();
        RequestEnd::TearDown();
    }

    std::unique_ptr<testsupport::DemoService> demo;
};

TEST_F(AddressCheckEnd, DrippingAnswerEndsAtTheDeadline)
{
    // At least "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n" comes before a size.
    const auto wholeAnswer = kHeaderDrip * 40;
    ASSERT_GE(wholeAnswer, 5 * OVHttp::context().requestDeadline);
    const std::string file = demo->fetch(kFile);
    ASSERT_FALSE(file.empty()) << "the file is not served";
    ASSERT_EQ(OVHttp::getContentLength(demo->base, kFile), static_cast<int64_t>(file.size()));
    ASSERT_TRUE(demo->misbehave({{"drip_paths", {{"/files/", kHeaderDrip.count()}}}}));

    EXPECT_EQ(OVHttp::getContentLength(demo->base, kFile), 0);
    EXPECT_EQ(OVHttp::getUrlEffective({demo->url(kFile)}), "");
}

TEST_F(RequestEnd, CancelledGroupEndsItsRunningRequestAndRefusesLaterOnes)
{
    auto group = std::make_shared<helmkit::RequestGroup>();
    auto running = holder();
    auto later = holder();
    int runningResult = 0;
    int laterResult = 0;
    std::thread requester([&] {
        const helmkit::RequestGroup::Scope scope(group);
        nlohmann::json out;
        runningResult = get(out, service.base(), "/running", running, nullptr);
        laterResult = get(out, service.base(), "/later", later, nullptr);
    });
    ASSERT_TRUE(testsupport::waitFor([this] { return service.requestCount() == 1; }));
    group->cancel();
    requester.join();

    EXPECT_EQ(runningResult, 1008);
    EXPECT_EQ(*running, "请求已取消");
    EXPECT_EQ(laterResult, 1008);
    EXPECT_EQ(service.requestCount(), 1u) << "a request of a cancelled group reached the service";
}

TEST_F(RequestEnd, CancelReachesTheJobOfAWaitingRequest)
{
    // The start-up chain waits for its account registration this way: the request
    // runs on the pool, in a group under the chain's.
    auto group = std::make_shared<helmkit::RequestGroup>();
    auto err = holder();
    int result = 0;
    std::thread waiter([&] {
        const helmkit::RequestGroup::Scope scope(group);
        nlohmann::json out;
        result = loopPost(out, service.base(), "/clientapi/", FormParams{}, err, nullptr);
    });
    ASSERT_TRUE(testsupport::waitFor([this] { return service.requestCount() == 1; }));
    group->cancel();
    waiter.join();

    EXPECT_EQ(result, 1008);
    EXPECT_EQ(*err, "请求已取消");
}

} // namespace
