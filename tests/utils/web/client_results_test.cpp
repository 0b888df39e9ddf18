// How a finished request becomes a result code and an error text.

#include "client_fixture.h"

#include "utils/web/AnswerJson.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

namespace {

using webtest::holder;

// One envelope case: the HTTP status and body the service sends, an optional Host header on the
// answer, and the result code and error text that get must give.
struct ResultCase {
    const char* name;
    int httpStatus;
    const char* body;
    const char* hostHeader;  // null: no Host header; "<client-api>": the client-API host and port
    int result;
    const char* text;        // "" when none may be written
};

class ResultCodes : public webtest::ClientTest, public ::testing::WithParamInterface<ResultCase> {};

TEST_P(ResultCodes, AnswerGivesResultAndText)
{
    const ResultCase& c = GetParam();
    // The client-api marker becomes the fake service's own host and port, which is every base URL
    // in this fixture. The port is only known at run time.
    const std::string host = c.hostHeader && std::string(c.hostHeader) == "<client-api>"
        ? "127.0.0.1:" + std::to_string(service.port())
        : c.hostHeader ? c.hostHeader : "";
    service.answer([&c, host](const httplib::Request&, httplib::Response& res) {
        res.status = c.httpStatus;
        if (!host.empty())
            res.set_header("Host", host);
        res.set_content(c.body, "application/json");
    });
    nlohmann::json out;
    auto err = holder();
    EXPECT_EQ(get(out, service.base(), "/any", err, nullptr), c.result);
    EXPECT_EQ(*err, c.text);
}

// Read together, the cases give these rules. A non-object, status 1 or a missing status gives 1. A
// numeric status is truncated toward zero (-2.7 gives -2, 2147483647.9 gives 2147483647) and false
// counts as 0. A value outside int or of the wrong type gives 900. A blank or invisible-only msg
// falls back to the coded text. HTTP errors give the HTTP status. When the Host header names
// another host, code is read and status is ignored.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, ResultCodes,
    ::testing::Values(
        ResultCase{"Accepted", 200, R"({"status":1,"msg":"fine"})", nullptr, 1, ""},
        ResultCase{"StatusWithMsg", 200, R"({"status":0,"msg":"维护中"})", nullptr, 0, "维护中"},
        ResultCase{"StatusWithoutMsg", 200, R"({"status":0})", nullptr, 0, "服务器未能完成请求，请稍后重试（代码 0）"},
        ResultCase{"StatusWithEmptyMsg", 200, R"({"status":0,"msg":""})", nullptr, 0,
                   "服务器未能完成请求，请稍后重试（代码 0）"},
        ResultCase{"StatusWithBlankMsg", 200, R"({"status":5,"msg":" \n "})", nullptr, 5,
                   "服务器未能完成请求，请稍后重试（代码 5）"},
        ResultCase{"StatusWithInvisibleMsg", 200, R"({"status":5,"msg":"\u3000\u200b\u2060\u00ad"})", nullptr, 5,
                   "服务器未能完成请求，请稍后重试（代码 5）"},
        ResultCase{"StatusWithLoneMarkMsg", 200, R"({"status":6,"msg":"\u0301"})", nullptr, 6,
                   "服务器未能完成请求，请稍后重试（代码 6）"},
        ResultCase{"FloatStatusTruncated", 200, R"({"status":-2.7})", nullptr, -2, "服务器未能完成请求，请稍后重试（代码 -2）"},
        ResultCase{"BooleanStatus", 200, R"({"status":false})", nullptr, 0, "服务器未能完成请求，请稍后重试（代码 0）"},
        ResultCase{"StatusBeyondIntIsUnreadable", 200, R"({"status":1e300})", nullptr, 900, "服务器的回答无法识别，请稍后重试"},
        ResultCase{"HugeNegativeStatusIsUnreadable", 200, R"({"status":-1e300})", nullptr, 900, "服务器的回答无法识别，请稍后重试"},
        ResultCase{"IntegerStatusBeyondIntIsUnreadable", 200, R"({"status":4294967297})", nullptr, 900,
                   "服务器的回答无法识别，请稍后重试"},
        ResultCase{"LargestIntStatusStands", 200, R"({"status":2147483647.9})", nullptr, 2147483647,
                   "服务器未能完成请求，请稍后重试（代码 2147483647）"},
        ResultCase{"CodeBeyondIntIsUnreadable", 200, R"({"code":1e300})", "other.invalid", 900, "服务器的回答无法识别，请稍后重试"},
        ResultCase{"NoStatusIgnoresCode", 200, R"({"code":0})", nullptr, 1, ""},
        ResultCase{"NotAnObject", 200, R"([1,2])", nullptr, 1, ""},
        ResultCase{"StatusAsString", 200, R"({"status":"1"})", nullptr, 900, "服务器的回答无法识别，请稍后重试"},
        ResultCase{"MsgNotAString", 200, R"({"status":3,"msg":7})", nullptr, 900, "服务器的回答无法识别，请稍后重试"},
        ResultCase{"HtmlBody", 200, "<html><body>busy</body></html>", nullptr, 900, "服务器的回答无法识别，请稍后重试"},
        ResultCase{"HttpNotFound", 404, "{}", nullptr, 404, "服务器上找不到请求的内容（HTTP 404）"},
        ResultCase{"HttpServerError", 500, R"({"status":1})", nullptr, 500, "服务器出错了，请稍后重试（HTTP 500）"},
        ResultCase{"HostAtEndOfClientApi", 200, R"({"status":4})", "<client-api>", 4, "服务器未能完成请求，请稍后重试（代码 4）"},
        ResultCase{"OtherHostCode", 200, R"({"code":2,"msg":"no"})", "other.invalid", 2, "服务器未能完成请求，请稍后重试（代码 2）"},
        ResultCase{"OtherHostIgnoresStatus", 200, R"({"code":1,"status":0})", "other.invalid", 1, ""},
        ResultCase{"OtherHostWithoutCode", 200, R"({"status":0})", "other.invalid", 1, ""},
        ResultCase{"OtherHostMinus9IsPlain", 200, R"({"code":-9})", "other.invalid", -9, "服务器未能完成请求，请稍后重试（代码 -9）"},
        ResultCase{"OtherHostCodeAsString", 200, R"({"code":"2"})", "other.invalid", 900, "服务器的回答无法识别，请稍后重试"}),
    [](const auto& info) { return std::string(info.param.name); });

using ClientFailures = webtest::ClientTest;

// err starts as stale to show that a failure overwrites any earlier text. The log must carry the
// transport error's own wording.
TEST_F(ClientFailures, ClosedPortGivesConnectionError)
{
    nlohmann::json out;
    auto err = holder("stale");
    EXPECT_EQ(get(out, "http://127.0.0.1:" + std::to_string(webtest::closedPort()), "/x", err, nullptr), 1003);
    EXPECT_EQ(*err, "无法连接到服务器，请检查网络后重试");
    EXPECT_NE(log().find("http error. Could not establish connection"), std::string::npos) << log();
}

// Each request gets a number that appears on its start line and on its failure line. The number
// must lie in 100001 to 200000 and be the same on both lines.
TEST_F(ClientFailures, FailureLineNamesTheRequestNumber)
{
    service.answer([](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    nlohmann::json out;
    get(out, service.base(), "/gone", holder(), nullptr);
    std::smatch number;
    const std::string text = log();
    ASSERT_TRUE(std::regex_search(text, number, std::regex("ID: (\\d+), GET request")));
    const int id = std::stoi(number[1]);
    EXPECT_GE(id, 100001);
    EXPECT_LE(id, 200000);
    EXPECT_NE(text.find("ID: " + std::to_string(id) + ", http error. 服务器上找不到请求的内容（HTTP 404）"), std::string::npos) << text;
}

// The first answer has no msg, so a fixed text is written. Either way the settings record's ticket
// is cleared.
TEST_F(ClientFailures, StatusMinus9ClearsTheTicket)
{
    service.answerJson(R"({"status":-9})");
    nlohmann::json out;
    auto err = holder();
    EXPECT_EQ(get(out, service.base(), "/x", err, nullptr), -9);
    EXPECT_EQ(*err, "登录已失效，请重新打开软件");
    EXPECT_TRUE(config->Ticket.empty());

    // A fresh ticket and a null err show that clearing does not depend on an error text being
    // written.
    config->Ticket = L"again";
    service.answerJson(R"({"status":-9,"msg":"登录过期"})");
    EXPECT_EQ(get(out, service.base(), "/x", nullptr, nullptr), -9);
    EXPECT_TRUE(config->Ticket.empty());
}

// loopPost gets its answer off this thread, so the ticket is only cleared once processEvents runs
// the queued work. With a msg, the error text is the msg followed by a fixed suffix.
TEST_F(ClientFailures, TicketIsClearedOnTheGuiThreadWhenTheAnswerArrivesElsewhere)
{
    service.answerJson(R"({"status":-9,"msg":"登录过期"})");
    nlohmann::json out;
    auto err = holder();
    EXPECT_EQ(loopPost(out, service.base(), "/clientapi/", FormParams{{"a", "b"}}, err, nullptr), -9);
    EXPECT_EQ(*err, "登录过期（请重新打开软件）");
    QCoreApplication::processEvents();
    EXPECT_TRUE(config->Ticket.empty());
}

// Parsing, copying, masking and dumping all go one level of the stack deeper per
// level of nesting: such answers are refused before anything walks them.
TEST_F(ClientFailures, AnswerNestedBeyondAnyRecordIsUnreadable)
{
    // 47 arrays inside the outer object, 48 levels in all, pass, while 49 arrays fail. Brackets
    // inside a string are not counted as nesting.
    struct {
        std::string body;
        int result;
    } cases[] = {
        {std::string(100000, '[') + std::string(100000, ']'), 900},
        {std::string(49, '[') + std::string(49, ']'), 900},
        {R"({"status":1,"a":)" + std::string(47, '[') + R"("[[[[ inside a string")" + std::string(47, ']') + "}", 1},
    };
    for (const auto& c : cases) {
        service.answerJson(c.body);
        nlohmann::json out;
        auto err = holder();
        EXPECT_EQ(get(out, service.base(), "/deep", err, nullptr), c.result) << c.body.size();
        EXPECT_EQ(*err, c.result == 900 ? "服务器的回答无法识别，请稍后重试" : "");
    }
}

// Every array, object, member name and plain value an answer holds costs tens of
// bytes once parsed: an answer holding more than any record is refused while it is
// parsed. The envelope below holds five values besides the list's zeros.
TEST_F(ClientFailures, AnswerHoldingMoreValuesThanAnyRecordIsUnreadable)
{
    // The five envelope values are the object, the status name, its value, the data name and the
    // list. So kMaxAnswerValues - 5 zeros reach the limit exactly, and one zero more goes over it.
    const auto answer = [](std::size_t zeros) { return R"({"status":1,"data":)" + webtest::zeroList(zeros) + "}"; };
    // Each one-member object costs three values (object, name and value). kMaxAnswerValues / 3 of
    // them plus the envelope therefore pass the limit.
    const std::string objects = [] {
        std::string list = R"({"status":1,"data":[)";
        for (std::size_t i = 0; i < answerjson::kMaxAnswerValues / 3; ++i)
            list += i == 0 ? R"({"a":0})" : R"(,{"a":0})";
        return list + "]}";
    }();
    struct {
        const char* name;
        std::string body;
        int result;
    } cases[] = {
        {"as many values as any answer may hold", answer(answerjson::kMaxAnswerValues - 5), 1},
        {"one value more", answer(answerjson::kMaxAnswerValues - 4), 900},
        {"objects of one member", objects, 900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.answerJson(c.body);
        nlohmann::json out;
        auto err = holder();
        EXPECT_EQ(get(out, service.base(), "/many", err, nullptr), c.result);
        EXPECT_EQ(*err, c.result == 900 ? "服务器的回答无法识别，请稍后重试" : "");
    }
}

// A failed read of a large answer logs the start of the answer and its size, the log
// line no longer than any.
TEST_F(ClientFailures, ALargeAnswerThatCannotBeReadLogsItsStartAndSize)
{
    // 200 strings of 64 KiB make an answer of over 13 million bytes. Its email member is an array,
    // not a string, so reading the record fails. The log lines this adds must stay under 32 KiB.
    const std::string text(64 << 10, 'x');
    std::string body = R"({"email":[)";
    for (int i = 0; i < 200; ++i)
        body += (i == 0 ? "\"" : ",\"") + text + "\"";
    service.answerJson(body + "]}");
    apifox::ContactUs contact;
    // Only what this call adds to the log is checked.
    const size_t logged = log().size();
    EXPECT_EQ(get(contact, service.base(), "/c", holder(), nullptr), 900);
    const std::string added = log().substr(logged);
    EXPECT_NE(added.find("parse json fail."), std::string::npos) << added.substr(0, 2000);
    EXPECT_NE(added.find("bytes in all)"), std::string::npos) << added.substr(0, 2000);
    EXPECT_LT(added.size(), size_t(32) << 10) << "the answer went into the log whole";
}

// A typed record passed to get keeps the transport code and text rather than a record-reading
// failure.
TEST_F(ClientFailures, RecordAfterTransportFailureKeepsTheTransportError)
{
    apifox::ContactUs contact;
    auto err = holder();
    EXPECT_EQ(get(contact, "http://127.0.0.1:" + std::to_string(webtest::closedPort()), "/c", err, nullptr), 1003);
    EXPECT_EQ(*err, "无法连接到服务器，请检查网络后重试");
}

// The record needs all its members: with website missing, get gives 900 and logs a parse failure.
TEST_F(ClientFailures, RecordMissingAMemberGives900)
{
    service.answerJson(R"({"email":"a@b.invalid","qq":"1","qq_group":"2"})");
    apifox::ContactUs contact;
    auto err = holder();
    EXPECT_EQ(get(contact, service.base(), "/c", err, nullptr), 900);
    EXPECT_EQ(*err, "服务器的回答无法识别，请稍后重试");
    EXPECT_NE(log().find("parse json fail."), std::string::npos);
}

// Six threads send requests at the same time. Six distinct numbers on the answered lines show that
// no two requests shared a number.
TEST_F(ClientFailures, ConcurrentRequestsCarryDistinctNumbers)
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([this] {
            nlohmann::json out;
            get(out, service.base(), "/x", nullptr, nullptr);
        });
    }
    for (auto& t : threads)
        t.join();
    const std::string text = log();
    std::set<int> ids;
    const std::regex answered("ID: (\\d+), response Ok");
    for (std::sregex_iterator it(text.begin(), text.end(), answered), end; it != end; ++it)
        ids.insert(std::stoi((*it)[1]));
    EXPECT_EQ(ids.size(), 6u) << text;
}

struct TextCase {
    int code;
    const char* text;
};

// A code's fixed text depends on no request and no client setup, so no fixture is used.
class ErrorTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ErrorTexts, FixedTextOfCode)
{
    EXPECT_EQ(OVHttp::errorText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTexts,
                         ::testing::Values(TextCase{900, "服务器的回答无法识别，请稍后重试"}, TextCase{1, "成功"},
                                           TextCase{223, "文件太大"}, TextCase{5, "未知错误"}));

} // namespace
