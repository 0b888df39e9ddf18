// Registration at start-up: when it asks the service, and what it keeps.

#include "client_fixture.h"

#include "utils/AppUtil2.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

namespace {

using webtest::holder;

// reloaded() builds a fresh Config from the fixture's file, so a test can tell what was written to
// disk from what changed only in memory.
class Registration : public webtest::ClientTest {
protected:
    std::unique_ptr<Config> reloaded() const { return std::make_unique<Config>(config->file); }
};

// The issued uid and ticket end up both in memory and in the saved file; the log names the uid,
// but the ticket text appears nowhere in it.
TEST_F(Registration, StoresAndSavesTheAccountWithoutLoggingTheTicket)
{
    config->Ticket.clear();  // a Uid alone is not an account: register again
    service.answerJson(R"({"msg":"","prohibited":false,"status":1,"ticket":"T-issued-7","uid":"900001","username":"g"})");
    EXPECT_EQ(AppUtil2::registerUserIfNeed(holder()), 1);
    EXPECT_EQ(config->Uid, L"900001");
    EXPECT_EQ(config->Ticket, L"T-issued-7");
    EXPECT_EQ(reloaded()->Ticket, L"T-issued-7");
    EXPECT_NE(log().find("user register success. uid: 900001"), std::string::npos) << log();
    EXPECT_EQ(log().find("T-issued-7"), std::string::npos) << log();
}

// The fixture's starting settings already hold a Uid and a Ticket, so the call succeeds without
// any request reaching the service.
TEST_F(Registration, RegisteredAccountSendsNothing)
{
    EXPECT_EQ(AppUtil2::registerUserIfNeed(holder()), 1);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(Registration, EmptyTicketFromTheServiceIsStoredButFails)
{
    config->Uid.clear();
    service.answerJson(R"({"msg":"","prohibited":false,"status":1,"ticket":"","uid":"900002","username":"g"})");
    auto err = holder();
    // The answer's uid is saved even though the empty ticket makes the call return 0 with the
    // client's own failure text.
    EXPECT_EQ(AppUtil2::registerUserIfNeed(err), 0);
    EXPECT_EQ(reloaded()->Uid, L"900002");
    EXPECT_EQ(*err, "无法在服务器上登记本机，请稍后重试") << "the failure page would have no words";
}

// A failed registration keeps the settings and hands the chain the client's own
// text, which its failure page shows.
struct FailedRegistration {
    const char* name;
    int httpStatus;
    const char* body;
    int result;
    std::string text;
};

class FailedRegistrations : public Registration, public testing::WithParamInterface<FailedRegistration> {};

// Each row's result is the service status (5) or the HTTP code (500), and its text is the
// service's msg or the client's own text; the starting Uid u-42 stays, and the Ticket stays empty.
TEST_P(FailedRegistrations, KeepTheSettingsAndTheClientsText)
{
    const FailedRegistration& c = GetParam();
    config->Ticket.clear();
    service.answer([&c](const httplib::Request&, httplib::Response& res) {
        res.status = c.httpStatus;
        res.set_content(c.body, "application/json");
    });
    auto err = holder();
    EXPECT_EQ(AppUtil2::registerUserIfNeed(err), c.result);
    EXPECT_EQ(*err, c.text);
    EXPECT_EQ(config->Uid, L"u-42");
    EXPECT_TRUE(config->Ticket.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, FailedRegistrations,
    testing::Values(
        FailedRegistration{"ServiceRefuses", 200, R"({"status":5,"msg":"busy"})", 5, "busy"},
        FailedRegistration{"ServerError", 500, "{}", 500, "服务器出错了，请稍后重试（HTTP 500）"}),
    [](const testing::TestParamInfo<FailedRegistration>& info) { return std::string(info.param.name); });

} // namespace
