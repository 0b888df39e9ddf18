// Registration at start-up: when it asks the service, and what it keeps.

#include "client_fixture.h"

#include "utils/AppUtil2.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

namespace {

using webtest::holder;

class Registration : public webtest::ClientTest {
protected:
    std::unique_ptr<Config> reloaded() const { return std::make_unique<Config>(config->file); }
};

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

TEST_F(Registration, RegisteredAccountSendsNothing)
{
    EXPECT_EQ(AppUtil2::registerUserIfNeed(holder()), 1);
    EXPECT_EQ(service.requestCount(), 0u);
}

TEST_F(Registration, EmptyTicketFromTheServiceIsStoredButFails)
{
    config->Uid.clear();
    service.answerJson(R"({"msg":"","prohibited":false,"status":1,"ticket":"","uid":"900002","username":"g"})");
    EXPECT_EQ(AppUtil2::registerUserIfNeed(holder()), 0);
    EXPECT_EQ(reloaded()->Uid, L"900002");
}

TEST_F(Registration, FailedRequestKeepsTheSettings)
{
    config->Ticket.clear();
    service.answerJson(R"({"status":5,"msg":"busy"})");
    auto err = holder();
    EXPECT_EQ(AppUtil2::registerUserIfNeed(err), 5);
    EXPECT_EQ(*err, "user register fail");
    EXPECT_EQ(config->Uid, L"u-42");
    EXPECT_TRUE(config->Ticket.empty());
}

} // namespace
