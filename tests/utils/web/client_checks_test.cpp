// Address checks, redirects, the request parameter and the request log.

#include "client_fixture.h"
#include "utils/web/Redirects.h"
#include "utils/web/RequestLog.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using webtest::holder;

using AddressChecks = webtest::ClientTest;

TEST_F(AddressChecks, ContentLengthIsReportedWhateverTheStatus)
{
    // /missing answers 404 with 9 bytes and every other path answers 200 with 1234 bytes. Both
    // lengths come back, so the status does not decide whether a length is reported.
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        res.status = req.path == "/missing" ? 404 : 200;
        res.set_content(std::string(req.path == "/missing" ? 9 : 1234, 'x'), "application/octet-stream");
    });
    EXPECT_EQ(OVHttp::getContentLength(service.base(), "/file.zip"), 1234);
    EXPECT_EQ(OVHttp::getContentLength(service.base(), "/missing"), 9);
    // The check asks with HEAD, so no body is fetched.
    EXPECT_EQ(service.lastRequest().method, "HEAD");
    // Nothing listens on closedPort, so the connection fails and the length is 0.
    EXPECT_EQ(OVHttp::getContentLength("http://127.0.0.1:" + std::to_string(webtest::closedPort()), "/f"), 0);
}

// The length read as far as its digits go, where it fits an int64; a length of 20
// digits does not, and is told apart from a missing one.
TEST_F(AddressChecks, ContentLengthIsReadWhereItFits)
{
    // Each case announces `reported` as the length and expects `read`. INT64_MAX comes back
    // exactly. INT64_MAX+1 and SIZE_MAX do not fit an int64 and give -1, which is not the 0 of a
    // failed check.
    const struct {
        size_t reported;
        int64_t read;
    } cases[] = {
        {size_t(std::numeric_limits<int64_t>::max()), std::numeric_limits<int64_t>::max()},
        {size_t(std::numeric_limits<int64_t>::max()) + 1, -1},
        {std::numeric_limits<size_t>::max(), -1},
    };
    for (const auto& c : cases) {
        // The handler is replaced on each pass before the request, so the captured reference
        // always points at the current case.
        service.answer([&c](const httplib::Request&, httplib::Response& res) {
            // The provider writes nothing, so only the length announced in the head is under test.
            res.set_content_provider(c.reported, "application/octet-stream",
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
        });
        EXPECT_EQ(OVHttp::getContentLength(service.base(), "/file.zip"), c.read) << c.reported;
    }
}

TEST_F(AddressChecks, FirstAddressAnswering200IsReturnedUnchanged)
{
    // Only /ok.zip answers 200, and every other path answers 404.
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        res.status = req.path == "/ok.zip" ? 200 : 404;
    });
    // The returned address must keep its query and fragment, while the request the server sees has
    // the path alone.
    const std::string working = service.base() + "/ok.zip?sign=abc#top";
    // An empty address, an unparsable one and a 404 come first and must each be skipped in order.
    const std::vector<std::string> urls{"", "::not an address", service.base() + "/gone.zip", working};
    EXPECT_EQ(OVHttp::getUrlEffective(urls), working);
    EXPECT_EQ(service.lastRequest().path, "/ok.zip");

    // Each rejected address is logged as "invalid url" followed by the address, and the address
    // that worked is not logged.
    const std::string text = log();
    EXPECT_NE(text.find("invalid url ::not an address"), std::string::npos) << text;
    EXPECT_NE(text.find("invalid url " + service.base() + "/gone.zip"), std::string::npos) << text;
    EXPECT_EQ(text.find("invalid url " + working), std::string::npos) << text;
    // A list holding only a 404 and an ftp address yields an empty string.
    EXPECT_EQ(OVHttp::getUrlEffective({service.base() + "/gone.zip", "ftp://127.0.0.1/a"}), "");
}

// A check that finds nothing says why, so that a download can tell it: from the
// mirror that came closest when there are several.
TEST_F(AddressChecks, TellWhyNothingWasFound)
{
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        // /gone.zip gives 404, /broken.zip gives 500, and any other path, /empty.zip included,
        // gives 200 with no body.
        res.status = req.path == "/gone.zip" ? 404 : req.path == "/broken.zip" ? 500 : 200;
    });
    const std::string refused = "http://127.0.0.1:" + std::to_string(webtest::closedPort());
    using Kind = AddressFailure::Kind;
    // Each list yields "", and the failure kept is the one from the mirror that came closest. An
    // HTTP status outranks a refused connection, which outranks an invalid address. In "file gone"
    // the 404 is kept even though refused hosts stand both before and after it.
    const struct {
        const char* label;
        std::vector<std::string> urls;
        Kind kind;
        int status;
        httplib::Error error;
    } mirrors[] = {
        {"no address", {"", ""}, Kind::Invalid, 0, httplib::Error::Success},
        {"not an http address", {"ftp://127.0.0.1/a.zip", "::not an address"}, Kind::Invalid, 0,
         httplib::Error::Success},
        {"host refuses", {refused + "/a.zip", "ftp://127.0.0.1/a.zip"}, Kind::NoAnswer, 0, httplib::Error::Connection},
        {"file gone", {refused + "/a.zip", service.base() + "/gone.zip", refused + "/b.zip"}, Kind::HttpStatus, 404,
         httplib::Error::Success},
        {"server error", {service.base() + "/broken.zip"}, Kind::HttpStatus, 500, httplib::Error::Success},
    };
    for (const auto& c : mirrors) {
        AddressFailure failure;
        EXPECT_EQ(OVHttp::getUrlEffective(c.urls, &failure), "") << c.label;
        EXPECT_EQ(failure.kind, c.kind) << c.label;
        EXPECT_EQ(failure.status, c.status) << c.label;
        // errorCode holds the httplib::Error as an int: Success when a server answered or the
        // address was invalid, Connection when the host refused.
        EXPECT_EQ(failure.errorCode, static_cast<int>(c.error)) << c.label;
    }

    // getContentLength fills the same record: a refused host, a 404, or a 200 whose empty body
    // gives no size, told as NoSize with status 200.
    const struct {
        const char* label;
        std::string base;
        const char* path;
        Kind kind;
        int status;
    } sizes[] = {
        {"host refuses", refused, "/a.zip", Kind::NoAnswer, 0},
        {"file gone", service.base(), "/gone.zip", Kind::HttpStatus, 404},
        {"empty answer", service.base(), "/empty.zip", Kind::NoSize, 200},
    };
    for (const auto& c : sizes) {
        AddressFailure failure;
        EXPECT_EQ(OVHttp::getContentLength(c.base, c.path, &failure), 0) << c.label;
        EXPECT_EQ(failure.kind, c.kind) << c.label;
        EXPECT_EQ(failure.status, c.status) << c.label;
    }
}

TEST_F(AddressChecks, RedirectsAreFollowedUpToTwenty)
{
    // /moved redirects once to /here, while /loop redirects to itself without end.
    service.answer([](const httplib::Request& req, httplib::Response& res) {
        if (req.path == "/loop")
            res.set_redirect("/loop");
        else if (req.path == "/moved")
            res.set_redirect("/here");
        else
            res.set_content(R"({"status":1,"at":"here"})", "application/json");
    });
    nlohmann::json out;
    EXPECT_EQ(get(out, service.base(), "/moved", holder(), nullptr), 1);
    EXPECT_EQ(out["at"], "here");
    auto err = holder();
    // The self-redirect ends with result 1007 and the message written through err.
    EXPECT_EQ(get(out, service.base(), "/loop", err, nullptr), 1007);
    EXPECT_EQ(*err, "服务器转向的次数过多");
}

// Drives the redirect loop with made-up answers.
httplib::Result redirectTo(const std::string& location)
{
    // A 302 carrying only a Location header is wrapped as a successful Result, so
    // sendFollowingRedirects can be driven without a server.
    auto res = std::make_unique<httplib::Response>();
    res->status = 302;
    res->set_header("Location", location);
    return httplib::Result(std::move(res), httplib::Error::Success);
}

TEST(Redirects, HttpsIsNeverLeftForPlainHttp)
{
    std::vector<std::string> origins;
    // Each origin asked for is recorded. The returned client, to port 9, is never used, because
    // send makes up every answer.
    const auto clients = [&origins](const std::string& origin) {
        origins.push_back(origin);
        return std::make_shared<httplib::ClientImpl>("127.0.0.1", 9);
    };
    // The answer depends on how many origins were asked for. The first hop redirects to another
    // https origin and the second to plain http.
    const auto send = [&origins](httplib::ClientImpl&, const std::string& path) {
        if (origins.size() == 1)
            return redirectTo("https://mirror.invalid:8443/b?x=1");
        // The followed redirect passes on its path together with the query.
        EXPECT_EQ(path, "/b?x=1");
        return redirectTo("http://plain.invalid/c");
    };
    // The redirect to plain http is not followed, so only two origins are asked for and the last
    // 302 is returned.
    const auto res = sendFollowingRedirects("https://start.invalid", "/a", clients, send);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 302);  // the refused redirect is the answer
    EXPECT_EQ(origins, (std::vector<std::string>{"https://start.invalid", "https://mirror.invalid:8443"}));
}

struct ParamsCase {
    int lang;
    const char* expected;
};

class ClientParams : public webtest::ClientTest, public ::testing::WithParamInterface<ParamsCase> {};

TEST_P(ClientParams, NameTheInterfaceLanguage)
{
    // Lang 2 gives "en", while 1 and 0 both give "zh", and the rest of the text stays fixed.
    config->Lang = GetParam().lang;
    EXPECT_EQ(OVHttp::clientParams(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Languages, ClientParams,
                         ::testing::Values(ParamsCase{2, "1.0.0| |en| | |pc1.0"}, ParamsCase{1, "1.0.0| |zh| | |pc1.0"},
                                           ParamsCase{0, "1.0.0| |zh| | |pc1.0"}));

TEST(RequestLog, CredentialsNeverReachTheLog)
{
    // ticket and password are dropped entirely. The remaining pairs appear in name order, action
    // before uid, with the space kept as written.
    EXPECT_EQ(paramsLogText({{"uid", "7"}, {"ticket", "tk"}, {"password", "pw"}, {"action", "a b"}}),
              "|params\t|action=a b&uid=7");
    // Credential values are hidden at any depth, including inside an array of objects, while uid's
    // value stays.
    const std::string dump = maskedDump(nlohmann::json::parse(R"({"uid":"7","ticket":"tk","list":[{"password":"pw"}]})"), 2);
    EXPECT_EQ(dump.find("tk"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("pw"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"7\""), std::string::npos) << dump;
}

TEST(RequestLog, ValueNestedTooDeeplyIsNotDumped)
{
    // 200,000 nested arrays are parsed, but the dump must stay under 100 characters and say "not
    // dumped" instead of walking every level.
    const std::string text = std::string(200000, '[') + std::string(200000, ']');
    const std::string dump = maskedDump(nlohmann::json::parse(text), 2);
    EXPECT_LT(dump.size(), 100u) << dump.substr(0, 100);
    EXPECT_NE(dump.find("not dumped"), std::string::npos) << dump.substr(0, 100);
}

TEST(RequestLog, FormLineShortensLongContents)
{
    const FormItems items{{"desc", "", "", ""},
                          {"file", std::string(51, 'z'), "a.png", "image/png"},
                          {"qq", std::string(50, '1'), "", ""}};
    // The 51-byte file part shows as "51 size" with its type and file name. The 50-byte part is
    // written out, the empty part shows its name only, and the list ends in ", ]".
    EXPECT_EQ(formLogText(items), "|form\t|[{name:desc}, {name:file ,content:51 size ,contentType:image/png ,filename:a.png}, "
                                  "{name:qq ,content:" + std::string(50, '1') + "}, ]");
}

} // namespace
