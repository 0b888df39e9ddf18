// The 12-hour answer cache: file names, stamp, hits, expiry, and what is never kept.

#include "client_fixture.h"
#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include "utils/web/AnswerJson.h"
#include "utils/web/AnswerReading.h"

#include <helmkit/timeutil.h>

#include <gtest/gtest.h>

#include <regex>

namespace {

using testsupport::readFile;
using webtest::holder;

using AnswerCache = webtest::ClientTest;

// Posts once with a cache key, then reads both files the entry left on disk. A second post with
// the same key and parameters must give the same value, while the server still counts one request
// and the log is unchanged.
TEST_F(AnswerCache, AcceptedAnswerIsKeptByteForByteAndAnsweredFromDisk)
{
    // Odd spacing and Chinese text: the body file must hold the bytes as sent.
    const std::string body = "{ \"status\" : 1,\n \"name\":\"魂斗罗\" }";
    service.answerJson(body);
    // The key holds Chinese text, so the entry must be stored and found again under a key that is
    // not plain ASCII.
    std::string key = "featured-中文";
    nlohmann::json first;
    ASSERT_EQ(post(first, service.base(), "/clientapi/", FormParams{{"a", "1"}}, holder(), &key), 1);

    EXPECT_EQ(readFile(cacheBody(key)), body);
    const std::string stamp = readFile(cacheStamp(key));
    std::smatch ct;
    // The stamp must match exactly: a brace, a newline, four spaces, "ct": and digits, then a
    // newline and a brace. The captured digits are compared with the current Unix time.
    ASSERT_TRUE(std::regex_match(stamp, ct, std::regex("\\{\n    \"ct\": (\\d+)\n\\}"))) << stamp;
    EXPECT_NEAR(std::stoll(ct[1]), helmkit::unixTime(), 5);

    // The log is taken before the second request, so any line the cached answer writes shows up as
    // a difference.
    const std::string logBefore = log();
    nlohmann::json second;
    EXPECT_EQ(post(second, service.base(), "/clientapi/", FormParams{{"a", "1"}}, holder(), &key), 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(second["name"], "魂斗罗");
    // One request in all means the second value came from disk.
    EXPECT_EQ(service.requestCount(), 1u);
    EXPECT_EQ(log(), logBefore);  // a cached answer takes no number and logs nothing
}

// A stamp text and a body, both written to disk as given before the request, and whether that
// entry should answer it.
struct StampCase {
    const char* name;
    std::string stamp;  // "{age}" is replaced by now minus the age
    // Seconds subtracted from now. A negative age puts the stamp ahead of the clock: -60 with now
    // at T writes T+60.
    long long age;
    std::string body;
    bool hit;
};

class CacheEntry : public webtest::ClientTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(CacheEntry, FreshEntryAnswersStaleOrBrokenGoesToTheNetwork)
{
    const StampCase& c = GetParam();
    std::string stamp = c.stamp;
    // Only the first "{age}" is replaced, and each case holds at most one. For example, age 43199
    // with now at T gives {"ct": T-43199}.
    const auto at = stamp.find("{age}");
    if (at != std::string::npos)
        stamp.replace(at, 5, std::to_string(helmkit::unixTime() - c.age));
    std::string key = "contactUs";
    // The entry is written before the request. The server always answers "network", so the value's
    // "from" field shows which source supplied it.
    writeEntry(key, c.body, stamp);
    service.answerJson(R"({"from":"network"})");

    nlohmann::json out;
    EXPECT_EQ(get(out, service.base(), "/c", holder(), &key), 1);
    // A hit means the server saw no request, and a miss means exactly one.
    EXPECT_EQ(service.requestCount(), c.hit ? 0u : 1u);
    EXPECT_EQ(out.value("from", ""), c.hit ? "cache" : "network");
}

const char* const kCached = R"({"from":"cache"})";

// 43,199 seconds old is served and 43,200 is not, so an entry answers only while it is under 12
// hours old. Text after the stamp's object and a fractional second are accepted. A future,
// negative, quoted or non-JSON stamp misses, and so does a body that is not JSON, exceeds
// kMaxAnswerBytes, or holds kMaxAnswerValues zeros.
INSTANTIATE_TEST_SUITE_P(
    Stamps, CacheEntry,
    ::testing::Values(StampCase{"OneSecondShortOfTwelveHours", "{\"ct\": {age}}", 43199, kCached, true},
                      StampCase{"TwelveHoursOld", "{\"ct\": {age}}", 43200, kCached, false},
                      StampCase{"TrailingTextIgnored", "{\"ct\": {age}} trailing", 10, kCached, true},
                      StampCase{"FloatingPointStamp", "{\"ct\": {age}.5}", 10, kCached, true},
                      StampCase{"StampInTheFuture", "{\"ct\": {age}}", -60, kCached, false},
                      StampCase{"NegativeStamp", "{\"ct\": -5}", 0, kCached, false},
                      StampCase{"StampAsString", "{\"ct\": \"{age}\"}", 10, kCached, false},
                      StampCase{"StampNotJson", "ct={age}", 10, kCached, false},
                      StampCase{"BodyNotJson", "{\"ct\": {age}}", 10, "{\"from\":", false},
                      // Kept by an earlier version, larger than any answer may be: not read.
                      StampCase{"BodyLargerThanAnyAnswer", "{\"ct\": {age}}", 10,
                                R"({"from":"cache","pad":")" + std::string(kMaxAnswerBytes, ' ') + R"("})", false},
                      StampCase{"BodyHoldingMoreValuesThanAnyAnswer", "{\"ct\": {age}}", 10,
                                R"({"from":"cache","pad":)" + webtest::zeroList(answerjson::kMaxAnswerValues) + "}",
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever stands in the place of a stored answer or of its stamp, the request goes to
// the network: nothing waits on it, reads without end or throws.
TEST_F(AnswerCache, EntryThatIsNoFileGoesToTheNetwork)
{
    std::string key = "contactUs";
    service.answerJson(R"({"from":"network"})");
    // Each shape replaces first the body and then the stamp. A fresh, valid entry is written
    // before each shape, so only the replaced file can cause the miss.
    for (const bool inTheStamp : {false, true}) {
        for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
            SCOPED_TRACE(testsupport::nameOf(shape) + (inTheStamp ? " stamp" : " answer"));
            writeEntry(key, kCached, "{\"ct\": " + std::to_string(helmkit::unixTime()) + "}");
            std::string why;
            // If a shape cannot be made, the reason putHostileFile gives is printed.
            ASSERT_TRUE(testsupport::putHostileFile(shape, inTheStamp ? cacheStamp(key) : cacheBody(key), &why))
                << why;
            nlohmann::json out;
            EXPECT_EQ(get(out, service.base(), "/c", holder(), &key), 1);
            EXPECT_EQ(out.value("from", ""), "network");
            // Both paths are cleared with remove_all before the next shape, so each round starts
            // with no leftover entry.
            std::filesystem::remove_all(cacheStamp(key));
            std::filesystem::remove_all(cacheBody(key));
        }
    }
}

// An HTTP status and a body that the request must reject, which means no entry is written.
struct RefusedCase {
    const char* name;
    int httpStatus;
    const char* body;
};

class NotCached : public webtest::ClientTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(NotCached, FailedAnswerLeavesNoEntry)
{
    service.answer([c = GetParam()](const httplib::Request&, httplib::Response& res) {
        res.status = c.httpStatus;
        res.set_content(c.body, "application/json");
    });
    std::string key = "contactUs";
    // The body is read into a typed record rather than raw JSON, so the RecordUnreadable body
    // fails even though it parses.
    apifox::ContactUs contact;
    // Any result other than 1 counts as a failure, and after it neither cache file may exist.
    EXPECT_NE(get(contact, service.base(), "/c", holder(), &key), 1);
    EXPECT_FALSE(std::filesystem::exists(cacheBody(key)));
    EXPECT_FALSE(std::filesystem::exists(cacheStamp(key)));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, NotCached,
    ::testing::Values(RefusedCase{"HttpError", 500, R"({"email":"","qq":"","qq_group":"","website":""})"},
                      RefusedCase{"HtmlBody", 200, "<html></html>"},
                      RefusedCase{"StatusRefused", 200, R"({"status":0,"email":"","qq":"","qq_group":"","website":""})"},
                      // An answer whose record cannot be read would otherwise fail every
                      // request of its key for 12 hours.
                      RefusedCase{"RecordUnreadable", 200, R"({"email":"a@b.invalid"})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnswerCache, UnwritableFolderDoesNotFailTheRequest)
{
    // The cache folder is removed before the request. The request must still return 1, whatever
    // happens when the entry is stored.
    std::filesystem::remove_all(cacheDir);
    std::string key = "contactUs";
    nlohmann::json out;
    EXPECT_EQ(get(out, service.base(), "/c", holder(), &key), 1);
}

} // namespace
