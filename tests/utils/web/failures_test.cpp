// Every answer that does not match its record must fail the reading with a
// nlohmann::json::exception, which the request layer turns into its
// "unreadable answer" result.

#include "fixtures.h"

#include "utils/web/apifox/Ad.h"
#include "utils/web/apifox/DownloadUrl.h"
#include "utils/web/apifox/Emulator.h"
#include "utils/web/apifox/Featured.h"
#include "utils/web/apifox/Game.h"
#include "utils/web/apifox/Module.h"
#include "utils/web/apifox/ServiceInfo.h"
#include "utils/web/apifox/Upload.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;
using webtest::minimalGame;
using webtest::with;
using webtest::without;

// readAs reads j as Record and throws the value away, so one function pointer type fits every
// record in the table.
template <typename Record>
void readAs(const json& j)
{
    (void)j.get<Record>();
}

// One reading that must fail: the reader to use, the answer to read, and the json exception id
// expected.
struct FailureCase {
    const char* name;
    void (*read)(const json&);
    json answer;
    int exceptionId;  // 403 missing key, 302 wrong type, 304 not an object, 406 out of range
};

class ApifoxReadingFailure : public ::testing::TestWithParam<FailureCase> {};

// The test fails when reading succeeds and when the id differs; an exception that is not a
// json::exception escapes and fails it too.
TEST_P(ApifoxReadingFailure, Throws)
{
    const auto& c = GetParam();
    try {
        c.read(c.answer);
        ADD_FAILURE() << "read without failure";
    } catch (const json::exception& e) {
        EXPECT_EQ(e.id, c.exceptionId) << e.what();
    }
}

// These base answers are bent one key at a time by with and without, so each case's failure comes
// from the key it changes.
const json source = {{"address", "https://example.invalid"}, {"share_name", "someone"}};

// volume is text here; a number in its place must fail.
const json downloadUrl = {
    {"filelist2", json::array({"a.zip"})},
    {"fileurl2", "/d/a.zip"},
    {"msg", ""},
    {"source_data", source},
    {"status", 1},
    {"volume", "0"},
};

// emulatorid is a number; text in its place must fail.
const json emulator = {
    {"configtype", 1},
    {"description", ""},
    {"downloadurl", "/e/fc.zip"},
    {"emulatorid", 1250001},
    {"emulatortype", 12},
    {"execute", json::array({"fc.exe"})},
    {"executeparam", "\"{rom}\""},
    {"keyconfig", json::array()},
    {"name", "FC"},
    {"setconfig", json::array()},
    {"system", "FC"},
    {"updatetime", "2024-01-01"},
    {"version", "2.6"},
};

const json moduleEntry = {{"desc", "runtime"}, {"id", 7}, {"name", "VC"}, {"url", "/m/vc.exe"}};

// prohibited is a boolean; a number in its place must fail.
const json userInfo = {
    {"msg", ""}, {"prohibited", false}, {"status", 1},
    {"ticket", "t"}, {"uid", "u"}, {"username", "n"},
};

// A null in a required field is a wrong type (302), not a missing key. Digits in a string are not
// taken as a number. One bad game fails the whole GameList with its own id, 403.
// 9223372036854775808 is one past the largest signed 64-bit value, and 1e19 is also above it; both
// cases expect 406. A null code in an upload result is a wrong type as well.
INSTANTIATE_TEST_SUITE_P(Cases, ApifoxReadingFailure, ::testing::Values(
    FailureCase{"game_missing_required", readAs<apifox::Game>, without(minimalGame(), "gameid"), 403},
    FailureCase{"game_id_as_number", readAs<apifox::Game>, with(minimalGame(), "gameid", 42), 302},
    FailureCase{"game_required_null", readAs<apifox::Game>, with(minimalGame(), "gamename", nullptr), 302},
    FailureCase{"game_size_digits_in_string", readAs<apifox::Game>, with(minimalGame(), "needsize", "12"), 302},
    FailureCase{"game_size_out_of_range", readAs<apifox::Game>, with(minimalGame(), "needsize", 1e19), 406},
    FailureCase{"game_optional_text_as_number", readAs<apifox::Game>, with(minimalGame(), "description", 5), 302},
    FailureCase{"game_optional_list_as_object", readAs<apifox::Game>,
                with(minimalGame(), "allscreens", json::object()), 302},
    FailureCase{"game_optional_list_with_number", readAs<apifox::Game>,
                with(minimalGame(), "allscreens", json::array({"/s/1.png", 2})), 302},
    FailureCase{"game_not_an_object", readAs<apifox::Game>, json::array(), 304},
    FailureCase{"game_list_bad_nested_game", readAs<apifox::GameList>,
                json{{"categorygroup", json::array()}, {"emulatorgroup", json::array()},
                     {"gamelist", json::array({minimalGame(), without(minimalGame(), "icon")})},
                     {"languagegroup", json::array()}, {"msg", ""}, {"status", 1}},
                403},
    FailureCase{"group_count_as_number", readAs<apifox::Group>,
                json{{"count", 3}, {"id", "1"}, {"name", "ACT"}}, 302},
    FailureCase{"featured_special_without_commentcount", readAs<apifox::Featured>,
                json{{"special_list", json::array({json{{"name", "topic"}}})}}, 403},
    FailureCase{"featured_game_list_as_object", readAs<apifox::Featured>,
                json{{"game_list_hot", json::object()}}, 302},
    FailureCase{"featured_ad_id_as_number", readAs<apifox::Featured>,
                json{{"ads_index_left", json::array({json{{"id", 3}}})}}, 302},
    FailureCase{"ad_list_without_data", readAs<apifox::AdList>, json{{"code", 1}}, 403},
    FailureCase{"ad_entry_without_picture", readAs<apifox::AdEntry>, json{{"turn_type", 1}}, 403},
    FailureCase{"ad_entry_game_id_out_of_range", readAs<apifox::AdEntry>,
                json{{"game_id", 9223372036854775808u}, {"img_url", "/a.png"}, {"turn_type", 1}}, 406},
    FailureCase{"download_url_without_source", readAs<apifox::DownloadUrl>, without(downloadUrl, "source_data"), 403},
    FailureCase{"download_url_source_without_sharer", readAs<apifox::DownloadUrl>,
                with(downloadUrl, "source_data", without(source, "share_name")), 403},
    FailureCase{"download_url_volume_as_number", readAs<apifox::DownloadUrl>, with(downloadUrl, "volume", 0), 302},
    FailureCase{"user_prohibited_as_number", readAs<apifox::UserInfo>, with(userInfo, "prohibited", 0), 302},
    FailureCase{"user_run_time_as_text", readAs<apifox::UserInfo>, with(userInfo, "_run_time", "3"), 302},
    FailureCase{"update_without_version", readAs<apifox::UpdateInfo>,
                json{{"description", ""}, {"downloadurl", "/u.exe"}}, 403},
    FailureCase{"contact_qq_as_number", readAs<apifox::ContactUs>,
                json{{"email", "e"}, {"qq", 10001}, {"qq_group", "g"}, {"website", "w"}}, 302},
    FailureCase{"emulator_id_as_text", readAs<apifox::EmulatorBase>, with(emulator, "emulatorid", "1250001"), 302},
    FailureCase{"emulator_config_item_without_target", readAs<apifox::EmulatorBase>,
                with(emulator, "keyconfig", json::array({json{{"source", "fc.cfg"}}})), 403},
    FailureCase{"module_list_bad_module", readAs<apifox::ModuleList>,
                json{{"code", 1}, {"data", json::array({with(moduleEntry, "id", "7")})}}, 302},
    FailureCase{"module_status_as_boolean", readAs<apifox::Module>, with(moduleEntry, "status", true), 302},
    FailureCase{"upload_data_without_url", readAs<apifox::UploadRes>,
                json{{"code", 1}, {"data", json{{"fullurl", "https://x/f.zip"}}}, {"msg", "ok"}}, 403},
    FailureCase{"upload_code_null", readAs<apifox::UploadRes>, json{{"code", nullptr}, {"msg", "ok"}}, 302}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
