// Answers of the service's shape read into their records.

#include "fixtures.h"

#include "utils/web/apifox/Ad.h"
#include "utils/web/apifox/DownloadUrl.h"
#include "utils/web/apifox/Emulator.h"
#include "utils/web/apifox/Featured.h"
#include "utils/web/apifox/Game.h"
#include "utils/web/apifox/ListBound.h"
#include "utils/web/apifox/Module.h"
#include "utils/web/apifox/ServiceInfo.h"
#include "utils/web/apifox/Upload.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// Reads a catalogue game with every optional text set and checks that each key reaches its own
// member.
TEST(ApifoxGame, EveryKeyLandsInItsMember)
{
    using OptText = std::optional<std::string> apifox::Game::*;
    // Pointers to members pair each key with its field, so one loop sets every key and another
    // checks it. Each value is "v_" plus its key, so a key read into the wrong member fails with
    // that key as the message.
    const std::vector<std::pair<const char*, OptText>> optionalTexts = {
        {"app_alias_name", &apifox::Game::app_alias_name}, {"bad", &apifox::Game::bad},
        {"carfreestr", &apifox::Game::carfreestr}, {"categoryid", &apifox::Game::categoryid},
        {"description", &apifox::Game::description}, {"directx", &apifox::Game::directx},
        {"dotnet", &apifox::Game::dotnet}, {"download_price", &apifox::Game::download_price},
        {"downloads", &apifox::Game::downloads}, {"emucore", &apifox::Game::emucore},
        {"fbnname", &apifox::Game::fbnname}, {"fee", &apifox::Game::fee}, {"fid", &apifox::Game::fid},
        {"filename", &apifox::Game::filename}, {"filesize", &apifox::Game::filesize},
        {"good", &apifox::Game::good}, {"is_comment", &apifox::Game::is_comment},
        {"is_control", &apifox::Game::is_control}, {"is_copyright", &apifox::Game::is_copyright},
        {"is_download", &apifox::Game::is_download}, {"is_fight", &apifox::Game::is_fight},
        {"is_handle", &apifox::Game::is_handle}, {"is_ol", &apifox::Game::is_ol},
        {"is_pk", &apifox::Game::is_pk}, {"is_pthrough", &apifox::Game::is_pthrough},
        {"is_try", &apifox::Game::is_try}, {"isrootdir", &apifox::Game::isrootdir},
        {"language", &apifox::Game::language}, {"max", &apifox::Game::max}, {"min", &apifox::Game::min},
        {"orgname", &apifox::Game::orgname}, {"package_name", &apifox::Game::package_name},
        {"pcver", &apifox::Game::pcver}, {"playurl", &apifox::Game::playurl},
        {"rating", &apifox::Game::rating}, {"req_device_version", &apifox::Game::req_device_version},
        {"req_system_version", &apifox::Game::req_system_version},
        {"share_reason", &apifox::Game::share_reason}, {"start_sell_time", &apifox::Game::start_sell_time},
        {"storeurl", &apifox::Game::storeurl}, {"topicon", &apifox::Game::topicon},
        {"tv_icon", &apifox::Game::tv_icon}, {"uid", &apifox::Game::uid},
        {"updatedtime", &apifox::Game::updatedtime}, {"username", &apifox::Game::username},
        {"vcver", &apifox::Game::vcver}, {"version", &apifox::Game::version},
        {"versioncode", &apifox::Game::versioncode}, {"video_thumbnail", &apifox::Game::video_thumbnail},
        {"video_url", &apifox::Game::video_url}, {"vr", &apifox::Game::vr},
    };
    // minimalGame() supplies the required members; the list and lang are added on top.
    json answer = webtest::minimalGame();
    answer["allscreens"] = {"/s/1.png", "/s/2.png"};
    // lang is set to 3 here and still expected to be 0 below.
    answer["lang"] = 3;
    for (const auto& [key, member] : optionalTexts) {
        answer[key] = std::string("v_") + key;
    }

    // get<apifox::Game>() goes through Game's JSON reader.
    const auto game = answer.get<apifox::Game>();

    for (const auto& [key, member] : optionalTexts) {
        EXPECT_EQ(game.*member, std::string("v_") + key) << key;
    }
    EXPECT_EQ(game.allscreens, (Strings{"/s/1.png", "/s/2.png"}));
    EXPECT_EQ(game.categoryshortname, "ACT");
    EXPECT_EQ(game.emulatorid, "12");
    EXPECT_EQ(game.emulatorshortname, "FC");
    EXPECT_EQ(game.gameid, "1000042");
    EXPECT_EQ(game.gamename, "\xE9\xAD\x82\xE6\x96\x97\xE7\xBD\x97");
    EXPECT_EQ(game.icon, "/icon/1000042.png");
    EXPECT_EQ(game.needsize, 2048);
    EXPECT_EQ(game.size, "0.5");
    EXPECT_EQ(game.lang, 0) << "lang is never taken from the answer";
}

// Reads into a game that already has values, to show that reading resets optional members instead
// of keeping the old ones.
TEST(ApifoxGame, OptionalMembersAreEmptyWhenAbsentOrNullEvenIfSetBefore)
{
    apifox::Game game;
    game.description = "old";
    game.allscreens = Strings{"/old.png"};
    // with() stores null for description. allscreens and rating are absent from the fixture, so
    // all three must come out empty.
    webtest::with(webtest::minimalGame(), "description", nullptr).get_to(game);
    EXPECT_EQ(game.description, std::nullopt);
    EXPECT_EQ(game.allscreens, std::nullopt);
    EXPECT_EQ(game.rating, std::nullopt);
}

TEST(ApifoxGameList, ReadsGroupsAndGamesInAnswerOrder)
{
    const auto list = json::parse(R"({
        "status": 1, "msg": "ok", "count": "2", "extra": {"ignored": true},
        "categorygroup": [{"count": "120", "id": "3", "name": "ACT"}, {"count": "7", "id": "9", "name": "RPG"}],
        "emulatorgroup": [],
        "languagegroup": [{"count": "80", "id": "zh", "name": "\u4e2d\u6587"}],
        "gamelist": [
            {"gameid": "1000042", "gamename": "A", "categoryshortname": "ACT", "emulatorid": "12",
             "emulatorshortname": "FC", "icon": "/a.png", "needsize": 12.9, "size": "1"},
            {"gameid": "1000007", "gamename": "B", "categoryshortname": "RPG", "emulatorid": "5",
             "emulatorshortname": "GBA", "icon": "/b.png", "needsize": 4, "size": "8",
             "rating": "4", "language": "zh|en"}
        ]})").get<apifox::GameList>();

    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.msg, "ok");
    EXPECT_EQ(list.count, "2");
    ASSERT_EQ(list.categorygroup.size(), 2u);
    EXPECT_EQ(list.categorygroup[1].id, "9");
    EXPECT_EQ(list.categorygroup[1].name, "RPG");
    EXPECT_EQ(list.categorygroup[1].count, "7");
    EXPECT_TRUE(list.emulatorgroup.empty());
    ASSERT_EQ(list.languagegroup.size(), 1u);
    EXPECT_EQ(list.languagegroup[0].name, "\xE4\xB8\xAD\xE6\x96\x87");
    ASSERT_EQ(list.gamelist.size(), 2u);
    EXPECT_EQ(list.gamelist[0].gameid, "1000042");
    // A needsize of 12.9 is read as 12, truncated like the int64 reads in the readers tests.
    EXPECT_EQ(list.gamelist[0].needsize, 12);
    EXPECT_EQ(list.gamelist[1].gameid, "1000007");
    EXPECT_EQ(list.gamelist[1].language, "zh|en");
}

TEST(ApifoxFeatured, ReadsListsTopGameAndTopics)
{
    // Covers present lists, an empty list, a null list and an absent list: empty and present
    // differ from null or absent, which both read as empty optionals.
    const auto featured = json::parse(R"({
        "ads_index_left": [{"id": "5", "title": "Spring", "icon": "/ad.png", "target": "1000042"}],
        "game_list_hot": [
            {"gameid": "1", "gamename": "A", "categoryshortname": "ACT", "emulatorid": "12",
             "emulatorshortname": "FC", "icon": "/a.png", "needsize": 1, "size": "1"}],
        "game_list_new": [],
        "game_list_shoot": null,
        "game_top": {"gameid": "2", "gamename": "B", "categoryshortname": "STG", "emulatorid": "12",
                     "emulatorshortname": "FC", "icon": "/b.png", "needsize": 1, "size": "1"},
        "special_list": [{"commentcount": 3, "name": "Classics", "banner": null}]
        })").get<apifox::Featured>();

    ASSERT_TRUE(featured.ads_index_left);
    ASSERT_EQ(featured.ads_index_left->size(), 1u);
    EXPECT_EQ((*featured.ads_index_left)[0].id, "5");
    EXPECT_EQ((*featured.ads_index_left)[0].target, "1000042");
    EXPECT_EQ((*featured.ads_index_left)[0].version, std::nullopt);
    // ads_index_gamedetail is absent from the text, so it reads as empty.
    EXPECT_EQ(featured.ads_index_gamedetail, std::nullopt);
    ASSERT_TRUE(featured.game_list_hot);
    EXPECT_EQ((*featured.game_list_hot)[0].gameid, "1");
    ASSERT_TRUE(featured.game_list_new);
    EXPECT_TRUE(featured.game_list_new->empty());
    // game_list_shoot is null, so it reads as empty, unlike game_list_new, which is present but
    // empty.
    EXPECT_EQ(featured.game_list_shoot, std::nullopt);
    ASSERT_TRUE(featured.game_top);
    EXPECT_EQ(featured.game_top->gameid, "2");
    // A nested game also leaves lang at 0.
    EXPECT_EQ(featured.game_top->lang, 0);
    ASSERT_TRUE(featured.special_list);
    EXPECT_EQ((*featured.special_list)[0].commentcount, 3);
    EXPECT_EQ((*featured.special_list)[0].name, "Classics");
    EXPECT_EQ((*featured.special_list)[0].banner, std::nullopt);
}

class ApifoxFeaturedFromNonObject : public ::testing::TestWithParam<const char*> {};

// Members set before reading must be cleared, and a document that is not an object must not throw.
TEST_P(ApifoxFeaturedFromNonObject, ReadsWithEveryMemberEmpty)
{
    apifox::Featured featured;
    featured.game_list_hot.emplace();
    featured.game_top.emplace();
    json::parse(GetParam()).get_to(featured);
    EXPECT_EQ(featured.game_list_hot, std::nullopt);
    EXPECT_EQ(featured.game_top, std::nullopt);
}

// An empty object, an array, null and a string all count as a document without the members.
INSTANTIATE_TEST_SUITE_P(Cases, ApifoxFeaturedFromNonObject, ::testing::Values("{}", "[]", "null", "\"text\""));

TEST(ApifoxAdList, ReadTheCarouselInOrder)
{
    // The first entry has a null turn_url and the second lacks game_id; both read as empty
    // optionals.
    const auto ads = json::parse(R"({"code": 1, "data": [
        {"game_id": 1000042, "img_url": "/a.png", "turn_type": 1, "turn_url": null},
        {"img_url": "/b.png", "turn_type": 2, "turn_url": "https://example.invalid/x"}]})")
                         .get<apifox::AdList>();

    EXPECT_EQ(ads.code, 1);
    ASSERT_EQ(ads.data.size(), 2u);
    EXPECT_EQ(ads.data[0].game_id, 1000042);
    EXPECT_EQ(ads.data[0].img_url, "/a.png");
    EXPECT_EQ(ads.data[0].turn_type, 1);
    EXPECT_EQ(ads.data[0].turn_url, std::nullopt);
    EXPECT_EQ(ads.data[1].game_id, std::nullopt);
    EXPECT_EQ(ads.data[1].turn_url, "https://example.invalid/x");
}

struct AdTextCase {
    const char* name;
    apifox::AdEntry entry;
    const char* text;
};

class ApifoxAdEntryText : public ::testing::TestWithParam<AdTextCase> {};

// Writing must give exactly the compact text, with keys in sorted order and empty optionals
// written as null, not left out. Reading that text back must give the same four members.
TEST_P(ApifoxAdEntryText, WritesFourKeysCompactlyAndReadsBack)
{
    const auto& c = GetParam();
    EXPECT_EQ(json(c.entry).dump(), c.text);

    const auto back = json::parse(c.text).get<apifox::AdEntry>();
    EXPECT_EQ(back.game_id, c.entry.game_id);
    EXPECT_EQ(back.img_url, c.entry.img_url);
    EXPECT_EQ(back.turn_type, c.entry.turn_type);
    EXPECT_EQ(back.turn_url, c.entry.turn_url);
}

// 9000000001 does not fit in 32 bits, so game_id must hold a 64-bit value. The UTF-8 bytes in
// img_url are written back as they are.
INSTANTIATE_TEST_SUITE_P(Cases, ApifoxAdEntryText, ::testing::Values(
    AdTextCase{"empty_optionals", {std::nullopt, "/a.png", 1, std::nullopt},
               R"({"game_id":null,"img_url":"/a.png","turn_type":1,"turn_url":null})"},
    AdTextCase{"every_member", {9000000001, "/\xE5\x9B\xBE.png", 2, "https://example.invalid/"},
               "{\"game_id\":9000000001,\"img_url\":\"/\xE5\x9B\xBE.png\",\"turn_type\":2,"
               "\"turn_url\":\"https://example.invalid/\"}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApifoxDownloadUrl, ReadsAddressesAndSource)
{
    // fileurl is absent and filelist2 is an empty list. source_data is a nested object read into
    // its own record.
    const auto url = json::parse(R"({
        "status": 1, "msg": "", "filelist": ["a.z01", "a.zip"], "filelist2": [],
        "filemd5": "0123456789abcdef0123456789abcdef", "fileurl2": "/d/a.zip", "volume": "2",
        "volumeurl": "/d/", "source_data": {"address": "forum.invalid", "share_name": "\u5c0f\u738b"}
        })").get<apifox::DownloadUrl>();

    EXPECT_EQ(url.status, 1);
    EXPECT_EQ(url.filelist, (Strings{"a.z01", "a.zip"}));
    EXPECT_TRUE(url.filelist2.empty());
    EXPECT_EQ(url.filemd5, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(url.fileurl, std::nullopt);
    EXPECT_EQ(url.fileurl2, "/d/a.zip");
    EXPECT_EQ(url.volume, "2");
    EXPECT_EQ(url.volumeurl, "/d/");
    EXPECT_EQ(url.source_data.address, "forum.invalid");
    EXPECT_EQ(url.source_data.share_name, "\xE5\xB0\x8F\xE7\x8E\x8B");
}

TEST(ApifoxServiceInfo, ReadAccountUpdateAndContacts)
{
    // _run_time arrives as the integer 3 and compares equal to 3.0.
    const auto user = json::parse(R"({"_run_time": 3, "msg": "", "prohibited": false, "status": 1,
        "ticket": "t0k", "uid": "u1", "username": "guest"})").get<apifox::UserInfo>();
    EXPECT_EQ(user._run_time, 3.0);
    EXPECT_FALSE(user.prohibited);
    EXPECT_EQ(user.status, 1);
    EXPECT_EQ(user.ticket, "t0k");
    EXPECT_EQ(user.uid, "u1");
    EXPECT_EQ(user.username, "guest");
    EXPECT_EQ(json::parse(R"({"_run_time": 3.5, "msg": "", "prohibited": true, "status": 1,
        "ticket": "", "uid": "", "username": ""})").get<apifox::UserInfo>()._run_time, 3.5);
    // Without _run_time the rest still reads, and the member is empty.
    EXPECT_EQ(json::parse(R"({"msg": "", "prohibited": true, "status": 1,
        "ticket": "", "uid": "", "username": ""})").get<apifox::UserInfo>()._run_time, std::nullopt);

    // pubdate is absent, so it reads as empty while the other members are filled.
    const auto update = json::parse(R"({"description": "# 1.2.0", "downloadurl": "/u/setup.exe",
        "version": "1.2.0"})").get<apifox::UpdateInfo>();
    EXPECT_EQ(update.description, "# 1.2.0");
    EXPECT_EQ(update.downloadurl, "/u/setup.exe");
    EXPECT_EQ(update.pubdate, std::nullopt);
    EXPECT_EQ(update.version, "1.2.0");

    const auto contact = json::parse(R"({"email": "help@example.invalid", "qq": "10001",
        "qq_group": "20002", "website": "https://example.invalid"})").get<apifox::ContactUs>();
    EXPECT_EQ(contact.email, "help@example.invalid");
    EXPECT_EQ(contact.qq, "10001");
    EXPECT_EQ(contact.qq_group, "20002");
    EXPECT_EQ(contact.website, "https://example.invalid");
}

// An object under data reads into its record; a null data, or an absent time, reads as empty.
TEST(ApifoxUpload, ReadsWithAndWithoutData)
{
    const auto stored = json::parse(R"({"code": 1, "msg": "ok", "time": "1700000000",
        "data": {"fullurl": "https://files.invalid/u/a.zip", "url": "/u/a.zip"}})").get<apifox::UploadRes>();
    EXPECT_EQ(stored.code, 1);
    EXPECT_EQ(stored.msg, "ok");
    EXPECT_EQ(stored.time, "1700000000");
    ASSERT_TRUE(stored.data);
    EXPECT_EQ(stored.data->fullurl, "https://files.invalid/u/a.zip");
    EXPECT_EQ(stored.data->url, "/u/a.zip");

    const auto refused = json::parse(R"({"code": 0, "msg": "too large", "data": null})").get<apifox::UploadRes>();
    EXPECT_EQ(refused.data, std::nullopt);
    EXPECT_EQ(refused.time, std::nullopt);
}

TEST(ApifoxModuleList, ReadTheModuleList)
{
    // The second module lacks exe_name, params, reg_name and status, yet it still reads; status
    // and params come out empty.
    const auto modules = json::parse(R"({"code": 1, "data": [
        {"desc": "C++ runtime", "exe_name": "vc.exe", "id": 7, "name": "VC2015",
         "params": ["/quiet", "/norestart"], "reg_name": "Microsoft Visual C++ 2015", "status": 0,
         "url": "/m/vc.exe"},
        {"desc": "DirectX", "id": 8, "name": "DX9", "url": "/m/dx.exe"}]})").get<apifox::ModuleList>();

    EXPECT_EQ(modules.code, 1);
    ASSERT_TRUE(modules.data);
    ASSERT_EQ(modules.data->size(), 2u);
    const auto& vc = (*modules.data)[0];
    EXPECT_EQ(vc.desc, "C++ runtime");
    EXPECT_EQ(vc.exe_name, "vc.exe");
    EXPECT_EQ(vc.id, 7);
    EXPECT_EQ(vc.name, "VC2015");
    EXPECT_EQ(vc.params, (Strings{"/quiet", "/norestart"}));
    EXPECT_EQ(vc.reg_name, "Microsoft Visual C++ 2015");
    EXPECT_EQ(vc.status, 0);
    EXPECT_EQ(vc.url, "/m/vc.exe");
    EXPECT_EQ((*modules.data)[1].status, std::nullopt);
    EXPECT_EQ((*modules.data)[1].params, std::nullopt);

    // With data absent, the whole list is empty rather than an empty vector.
    EXPECT_EQ(json::parse(R"({"code": 1})").get<apifox::ModuleList>().data, std::nullopt);
}

// One platform has a single emulator and another has an empty list. Values such as "7|8" and the
// escaped quotes in executeparam must come through unchanged.
const char* const catalogueText = R"({
    "fc": [{"configtype": 1, "dependencies": ["7|8", "9"], "description": "NES",
            "downloadurl": "/e/fc.zip", "emulatorid": 1250001, "emulatortype": 12,
            "execute": ["fceux.exe", "tools.exe"], "executeparam": "\"{rom}\"",
            "keyconfig": [{"defaultsource": "default.cfg", "source": "~.cfg", "target": "cfg/~.cfg"}],
            "name": "FCEUX", "setconfig": [], "system": "FC", "updatetime": "2024-01-01",
            "version": "2.6"}],
    "gba": []
})";

TEST(ApifoxEmulatorCatalogue, ReadsEveryListUnderItsName)
{
    // The catalogue starts with a "stale" platform, so a size of two afterward shows that reading
    // replaces the whole map.
    apifox::EmulatorCatalogue catalogue{{"stale", {}}};
    apifox::readEmulatorCatalogue(json::parse(catalogueText), catalogue);

    ASSERT_EQ(catalogue.size(), 2u);
    EXPECT_TRUE(catalogue.at("gba").empty());
    ASSERT_EQ(catalogue.at("fc").size(), 1u);
    const auto& fc = catalogue.at("fc")[0];
    EXPECT_EQ(fc.configtype, 1);
    EXPECT_EQ(fc.dependencies, (Strings{"7|8", "9"}));
    EXPECT_EQ(fc.description, "NES");
    EXPECT_EQ(fc.downloadurl, "/e/fc.zip");
    EXPECT_EQ(fc.emulatorid, 1250001);
    EXPECT_EQ(fc.emulatortype, 12);
    EXPECT_EQ(fc.execute, (Strings{"fceux.exe", "tools.exe"}));
    EXPECT_EQ(fc.executeparam, "\"{rom}\"");
    ASSERT_EQ(fc.keyconfig.size(), 1u);
    EXPECT_EQ(fc.keyconfig[0].defaultsource, "default.cfg");
    EXPECT_EQ(fc.keyconfig[0].source, "~.cfg");
    EXPECT_EQ(fc.keyconfig[0].target, "cfg/~.cfg");
    EXPECT_EQ(fc.name, "FCEUX");
    EXPECT_TRUE(fc.setconfig.empty());
    EXPECT_EQ(fc.system, "FC");
    EXPECT_EQ(fc.updatetime, "2024-01-01");
    EXPECT_EQ(fc.version, "2.6");
}

// The bound holds for the catalogue as a whole, however the service spreads its
// emulators over platforms.
TEST(ApifoxEmulatorCatalogue, IsCutAtTheBound)
{
    constexpr std::size_t bound = apifox::kMaxListEntries;
    const json emulator = json::parse(catalogueText).at("fc").at(0);
    // Builds a catalogue with the given number of platforms, each holding `each` copies of one
    // valid emulator. Names start at p100000, so for fewer than 900000 platforms they share a
    // digit count and sort in the order they were made.
    const auto catalogueOf = [&](std::size_t platforms, std::size_t each) {
        json doc = json::object();
        for (std::size_t p = 0; p < platforms; ++p)
            doc["p" + std::to_string(100000 + p)] = json(std::vector<json>(each, emulator));
        return doc;
    };
    struct Case {
        const char* name;
        json catalogue;
        std::size_t platforms;
        std::size_t emulators;
    };
    // With a bound of 1000, for instance: two platforms of 600 give 1200 emulators, cut to 1000
    // across both. 5000 empty platforms keep only 1000 of them, so the bound counts platforms as
    // well as emulators.
    const Case cases[] = {
        {"one_platform_at_the_bound", catalogueOf(1, bound), 1, bound},
        {"one_long_platform", catalogueOf(1, 3 * bound), 1, bound},
        {"two_platforms_past_the_bound", catalogueOf(2, bound * 3 / 5), 2, bound},
        {"many_platforms_without_emulators", catalogueOf(5 * bound, 0), bound, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        apifox::EmulatorCatalogue catalogue;
        apifox::readEmulatorCatalogue(c.catalogue, catalogue);
        std::size_t emulators = 0;
        // Adds up the emulators across all platforms, since the bound applies to the catalogue as
        // a whole.
        for (const auto& [name, list] : catalogue)
            emulators += list.size();
        EXPECT_EQ(catalogue.size(), c.platforms);
        EXPECT_EQ(emulators, c.emulators);
    }
}

TEST(ApifoxEmulatorCatalogue, FailureLeavesTheCatalogueAsItWas)
{
    apifox::EmulatorCatalogue catalogue{{"kept", {}}};
    // Covers a top-level array, null, a platform whose value is not a list, and an emulator
    // lacking required members. In the last case "fc" reads fine before "gba" fails, yet "kept"
    // must survive, so nothing is replaced until the whole document has read.
    for (const char* text : {"[]", "null", R"({"fc": {}})", R"({"fc": [], "gba": [{"name": "x"}]})"}) {
        EXPECT_THROW(apifox::readEmulatorCatalogue(json::parse(text), catalogue), json::exception) << text;
        EXPECT_EQ(catalogue.count("kept"), 1u) << text;
    }
}

} // namespace
