// The typed requests: what each sends, under which cache key, and what it reads.

#include "client_fixture.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using webtest::holder;
using Fields = std::multimap<std::string, std::string>;

// These are the clientparams every catalogue request carries with Lang 1; with Lang 2 the zh part
// becomes en. Most cache keys end with this text, so a language change also changes the keys.
const std::string kCp = "1.0.0| |zh| | |pc1.0";

// A single game record, used both inside gamelist answers and as the gameinfo member.
const char* const kGame = R"({"gameid":"1000042","gamename":"魂斗罗","categoryshortname":"ACT","emulatorid":"12",
    "emulatorshortname":"FC","icon":"/a.png","needsize":1,"size":"1"})";

std::string gameListAnswer()
{
    return std::string(R"({"status":1,"msg":"","categorygroup":[],"emulatorgroup":[],"languagegroup":[],"gamelist":[)")
        + kGame + "]}";
}

// One typed request. call returns 1 on success, answer is what the fake service sends back, and
// method, path and fields are what the service must see.
struct RequestCase {
    const char* name;
    std::function<int()> call;
    std::string answer;
    const char* method;
    const char* path;
    Fields fields;
    std::string cacheKey;  // empty: the request is never cached
};

// Adds the four fields shared by catalogue requests to more. Fields is a multimap, so a key
// already in more is not replaced: it would appear twice.
Fields catalogue(const char* action, Fields more = {})
{
    more.insert({{"model", "appstore"}, {"action", action}, {"source", "pc"}, {"clientparams", kCp}});
    return more;
}

// The GameList keys join the arguments with dashes before kCp: page 2, size 40, category 3,
// emulator 12, order 0, language zh and keyword mario give classify-2-40-3-12-0-zh-mario-. Order 0
// is sent as recommend, and 2 and 7 as hot. A category of 0, a language of 0 and a blank keyword
// are left out of the fields but still go into the key. An empty category is sent empty.
std::vector<RequestCase> requestCases()
{
    return {
        {"Featured", [] { apifox::Featured f; return OVHttp::getFeatured(f, holder()); },
         R"({"game_list_hot":[]})", "POST", "/clientapi/", catalogue("pc_index"), "featured" + kCp},
        {"AdList", [] { apifox::AdList a; return OVHttp::getAdList(a, holder()); },
         R"({"code":0,"data":[]})", "GET", "/index/index/getAdList/", {}, "carousel" + kCp},
        {"ClassifyItemData", [] { apifox::GameList l; return OVHttp::getClassifyItemData(l, holder()); },
         gameListAnswer(), "POST", "/clientapi/",
         catalogue("gamelist", {{"page", "0"}, {"pagesize", "1"}, {"orderby", "new"}}), "classifyItemData" + kCp},
        {"GameList", [] { apifox::GameList l; return OVHttp::getGameList(l, 2, 40, "3", "12", 0, "zh", "mario", holder()); },
         gameListAnswer(), "POST", "/clientapi/",
         catalogue("gamelist", {{"page", "2"}, {"pagesize", "40"}, {"orderby", "recommend"}, {"keyword", "mario"},
                                {"categoryid", "3"}, {"emulatorid", "12"}, {"language", "zh"}}),
         "classify-2-40-3-12-0-zh-mario-" + kCp},
        {"GameListBlankKeywordAndZeros", [] { apifox::GameList l; return OVHttp::getGameList(l, 1, 40, "0", "0", 2, "0", "  ", holder()); },
         gameListAnswer(), "POST", "/clientapi/",
         catalogue("gamelist", {{"page", "1"}, {"pagesize", "40"}, {"orderby", "hot"}}), "classify-1-40-0-0-2-0-  -" + kCp},
        {"GameListEmptyCategory", [] { apifox::GameList l; return OVHttp::getGameList(l, 1, 40, "", "0", 7, "0", "", holder()); },
         gameListAnswer(), "POST", "/clientapi/",
         catalogue("gamelist", {{"page", "1"}, {"pagesize", "40"}, {"orderby", "hot"}, {"categoryid", ""}}),
         "classify-1-40--0-7-0--" + kCp},
        {"GameNames", [] { QStringList names; return OVHttp::getGameNames("魂", names) ? 1 : 0; },
         R"({"data":["魂斗罗"]})", "POST", "/clientapi/", catalogue("searchforkey", {{"keyword", "魂"}}),
         "getGameNames-" + kCp + "-魂"},
        {"GameInfo", [] { apifox::Game g; return OVHttp::getGameInfo(g, 5000000001ULL, holder()); },
         std::string(R"({"gameinfo":)") + kGame + "}", "POST", "/clientapi/",
         catalogue("gameinfo", {{"gameid", "5000000001"}}), "getGameInfo-5000000001" + kCp},
        {"DownloadUrl", [] { apifox::DownloadUrl d; return OVHttp::getDownloadUrl(5000000001ULL, d, holder()); },
         R"({"status":1,"msg":"","filelist2":[],"fileurl2":"/d/a.zip","volume":"0","source_data":{"address":"","share_name":""}})",
         "POST", "/clientapi/",
         {{"model", "user"}, {"action", "downfile"}, {"source", "pc"}, {"clientparams", kCp},
          {"uid", "u-42"}, {"ticket", "tk-secret-99"}, {"gameid", "5000000001"}},
         "getDownloadUrl5000000001" + kCp},
        {"UpdateInfo", [] { apifox::UpdateInfo u; return OVHttp::getUpdateInfo(u, holder()); },
         R"({"description":"","downloadurl":"/setup.exe","version":"1.0.1"})", "POST", "/pc_version.php",
         {{"v", "1.0.0"}}, ""},
        {"Emulators", [] { apifox::EmulatorCatalogue c; return OVHttp::getEmulators(c, holder()); },
         R"({"data":{"fc":[]}})", "GET", "/index/index/emulators/", {}, "getEmulators"},
        {"Modules", [] { apifox::ModuleList m; return OVHttp::getModules(m, holder()); },
         R"({"code":1})", "GET", "/index/index/modules/", {}, "getModules"},
        {"ContactUs", [] { apifox::ContactUs c; return OVHttp::getContactUs(c, holder()); },
         R"({"email":"","qq":"","qq_group":"","website":""})", "GET", "/api/index/contactus/", {}, "contactUs"},
    };
}

class TypedRequest : public webtest::ClientTest, public ::testing::WithParamInterface<RequestCase> {};

// The first call must reach the service with the expected method, path and fields. A cached case
// must then leave the raw answer in its body file and answer a second call without a second
// request.
TEST_P(TypedRequest, SendsItsFieldsAndKeepsItsAnswerUnderItsKey)
{
    const RequestCase& c = GetParam();
    service.answerJson(c.answer);
    ASSERT_EQ(c.call(), 1) << log();

    const auto seen = service.lastRequest();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.path, c.path);
    EXPECT_EQ(seen.fields, c.fields);
    // An uncached request must leave the cache folder empty, without a body or a stamp.
    if (c.cacheKey.empty()) {
        EXPECT_TRUE(std::filesystem::is_empty(cacheDir));
        return;
    }
    EXPECT_EQ(testsupport::readFile(cacheBody(c.cacheKey)), c.answer);
    ASSERT_EQ(c.call(), 1);
    EXPECT_EQ(service.requestCount(), 1u) << "the second call must be answered from the cache";
}

INSTANTIATE_TEST_SUITE_P(All, TypedRequest, ::testing::ValuesIn(requestCases()),
                         [](const auto& info) { return std::string(info.param.name); });

using Requests = webtest::ClientTest;

// Changing Lang between two identical calls must miss the cache. The second call reaches the
// service with en in clientparams and stores its answer under a key built from the new
// clientparams.
TEST_F(Requests, LanguageChangeSendsEnglishAndUsesNewKeys)
{
    service.answerJson(R"({"game_list_hot":[]})");
    apifox::Featured featured;
    ASSERT_EQ(OVHttp::getFeatured(featured, holder()), 1);
    config->Lang = 2;
    ASSERT_EQ(OVHttp::getFeatured(featured, holder()), 1);
    EXPECT_EQ(service.requestCount(), 2u);
    EXPECT_EQ(service.lastRequest().fields.find("clientparams")->second, "1.0.0| |en| | |pc1.0");
    EXPECT_TRUE(std::filesystem::exists(cacheBody("featured1.0.0| |en| | |pc1.0")));
}

// The game's lang is set from the configured Lang. The second answer has status 1 but no gameinfo
// member, so reading the record still fails with 900.
TEST_F(Requests, GameInfoReadsGameinfoAndStampsTheLanguage)
{
    service.answerJson(std::string(R"({"gameinfo":)") + kGame + "}");
    config->Lang = 2;
    apifox::Game game;
    ASSERT_EQ(OVHttp::getGameInfo(game, 1000042, holder()), 1);
    EXPECT_EQ(game.gamename, "魂斗罗");
    EXPECT_EQ(game.lang, 2);

    service.answerJson(R"({"status":1})");
    auto err = holder();
    EXPECT_EQ(OVHttp::getGameInfo(game, 7, err), 900);
    EXPECT_EQ(*err, "服务器的回答无法识别，请稍后重试");
}

// Names are appended to the list. Neither a closed port nor a list holding a number adds any name,
// yet each call still returns true, so three entries remain.
TEST_F(Requests, GameNamesFalseOnlyWhenTheWaitIsCutShort)
{
    QStringList names{"kept"};
    service.answerJson(R"({"data":["A","B"]})");
    EXPECT_TRUE(OVHttp::getGameNames("x", names));
    EXPECT_EQ(names, (QStringList{"kept", "A", "B"}));

    clientApiBaseUrl = "http://127.0.0.1:" + std::to_string(webtest::closedPort());
    EXPECT_TRUE(OVHttp::getGameNames("y", names));
    service.answerJson(R"({"data":["A",3]})");
    clientApiBaseUrl = service.base();
    EXPECT_TRUE(OVHttp::getGameNames("z", names));
    EXPECT_EQ(names.size(), 3);
}

// The ad list's own code member is read from the answer (5 becomes 0). Because the answer has no
// status, that code is not taken as a failure result.
TEST_F(Requests, AdListIgnoresItsCodeWithoutStatus)
{
    service.answerJson(R"({"code":0,"data":[]})");
    apifox::AdList ads;
    ads.code = 5;
    EXPECT_EQ(OVHttp::getAdList(ads, holder()), 1);
    EXPECT_EQ(ads.code, 0);
    EXPECT_TRUE(ads.data.empty());
}

// Each registration must send a new eight-character lowercase alphanumeric password, no
// clientparams and is_app 9. The log must name the request but hold neither the issued ticket nor
// the password sent.
TEST_F(Requests, RegistrationSendsAFreshPasswordAndLogsNoCredential)
{
    service.answerJson(R"({"msg":"","prohibited":false,"status":1,"ticket":"T-issued-7","uid":"900001","username":"g"})");
    apifox::UserInfo user;
    ASSERT_EQ(OVHttp::registerUser(user, holder()), 1);
    EXPECT_EQ(user.uid, "900001");
    EXPECT_EQ(user.ticket, "T-issued-7");
    // Kept so the test can show the second call draws a different password and that the first one
    // never reached the log.
    const std::string first = service.lastRequest().fields.find("password")->second;
    ASSERT_EQ(OVHttp::registerUser(user, holder()), 1);
    const auto seen = service.lastRequest();
    EXPECT_EQ(service.requestCount(), 2u);
    EXPECT_TRUE(std::regex_match(seen.fields.find("password")->second, std::regex("[a-z0-9]{8}")));
    EXPECT_NE(seen.fields.find("password")->second, first);
    EXPECT_EQ(seen.fields.count("clientparams"), 0u);
    EXPECT_EQ(seen.fields.find("is_app")->second, "9");

    const std::string text = log();
    EXPECT_NE(text.find("register"), std::string::npos) << "the request block must be logged";
    EXPECT_EQ(text.find("T-issued-7"), std::string::npos) << text;
    EXPECT_EQ(text.find(first), std::string::npos) << text;
}

// The download-URL request sends the configured ticket as a field, and the logged request must not
// contain it.
TEST_F(Requests, DownloadUrlLogHidesTheTicket)
{
    service.answerJson(R"({"status":1,"msg":"","filelist2":[],"fileurl2":"/d/a.zip","volume":"0","source_data":{"address":"","share_name":""}})");
    apifox::DownloadUrl url;
    ASSERT_EQ(OVHttp::getDownloadUrl(3, url, holder()), 1);
    EXPECT_EQ(log().find("tk-secret-99"), std::string::npos) << log();
}

} // namespace
