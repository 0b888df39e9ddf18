/*
 * Tests how Config reads an INI-style settings file in an isolated home, how it repairs or
 * defaults values out of range, and how save writes every key in a fixed order, keeps other
 * content and leaves the file readable by its owner only. The ConfigTest fixture supplies the home
 * and the settings path, writes raw file text, and lists headers and keys as they stand on disk. A
 * parameterized suite loads each file text into a fresh Config and checks the members. Other tests
 * cover a save/load round trip, things other than a regular file at the settings path, and how the
 * gamepad probe resolves the automatic control mode.
 */
#include "utils/Config.h"

#include "support/hostile_files.h"
#include "support/isolated_home.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <regex>
#include <sstream>

namespace {

// Converts a path to a wide string through its UTF-8 text, the form that Config's constructor and
// its text members take.
std::wstring wide(const std::filesystem::path& path)
{
    return helmkit::utf8ToWide(path.string());
}

// Each test gets its own HOME (the default RomPath lies there) and settings file.
class ConfigTest : public testsupport::IsolatedHome {
protected:
    void TearDown() override
    {
        // Clears the probe so that a probe set by one test, which may capture that test's locals
        // by reference, cannot be called in a later test; then the base TearDown runs.
        setGamepadProbe({});
        IsolatedHome::TearDown();
    }

    std::filesystem::path cfgPath() const { return home() / "orvane.cfg"; }

    // Writes the text in binary mode, so newlines are not translated. The ofstream is a temporary,
    // so the file is flushed and closed before the wide path is returned.
    std::wstring writeCfg(const std::string& text) const
    {
        std::ofstream(cfgPath(), std::ios::binary) << text;
        return wide(cfgPath());
    }

    // The "[section]" headers and key names of the file, in file order.
    std::vector<std::string> keysInFile() const
    {
        std::vector<std::string> names;
        std::istringstream lines(testsupport::readFile(cfgPath()));
        // Group 1 is a bracketed header, or a run of characters that are neither blank nor '=',
        // optionally followed by '=' and a value and an optional CR. For "W = 1440\r" it yields
        // "W". "; kept comment" is skipped because the text after ';' breaks the pattern.
        static const std::regex entry(R"(^\s*(\[[^\]]*\]|[^=\s]+)\s*(=.*)?\r?$)");
        for (std::string line; std::getline(lines, line);) {
            std::smatch match;
            if (std::regex_match(line, match, entry))
                names.push_back(match[1]);
        }
        return names;
    }

};

TEST_F(ConfigTest, MissingFileGivesDefaultsAndFirstSaveWritesEveryKeyInOrder)
{
    Config config(wide(cfgPath()));

    const std::wstring games = wide(home() / "Games");
    EXPECT_EQ(config.RomPath, games);
    // The local game folder is built by appending /LocalGame to RomPath.
    EXPECT_EQ(config.localGamePath(), games + L"/LocalGame");
    EXPECT_TRUE(config.CheckUpdate);
    EXPECT_TRUE(config.ShowKeyMapTips);
    EXPECT_TRUE(config.FirstRun);
    EXPECT_EQ(config.W, 1440);
    EXPECT_EQ(config.H, 900);
    EXPECT_EQ(config.Theme, 1);
    EXPECT_EQ(config.ControlMode, CONTROL_AUTO);
    EXPECT_FALSE(config.Startup || config.IsTray || config.NoTipModuleDownloadOfPc
                 || config.LeftNavFolded || config.Maximized);
    EXPECT_EQ(config.Lang, 0);
    EXPECT_EQ(config.NextLang, 0);
    EXPECT_EQ(config.LeftNavIndex, 0);
    EXPECT_TRUE(config.SearchHistories.isEmpty());
    EXPECT_TRUE(config.Uid.empty() && config.Ticket.empty() && config.SkipVersion.empty()
                && config.LastInteriorVersion.empty() && config.LastServiceUrls.empty());
    EXPECT_FALSE(std::filesystem::exists(cfgPath())) << "loading never writes";

    config.save();
    const std::vector<std::string> expected = {
        "[Set]", "RomPath", "ControlMode", "CheckUpdate", "ShowKeyMapTips", "Startup", "IsTray",
        "NoTipModuleDownloadOfPc", "LeftNavFolded", "Maximized", "W", "H", "FirstRun",
        "SkipVersion", "LeftNavIndex", "Lang", "NextLang", "SearchHistories",
        "LastInteriorVersion", "LastServiceUrls", "Theme", "[User]", "Uid", "Ticket"};
    // Headers are listed too, so this also fixes which section each key lands in: Uid and Ticket
    // go under [User], all others under [Set].
    EXPECT_EQ(keysInFile(), expected);
}

// One load case: a name used as the test suffix, the raw file text, and the checks run on the
// Config loaded from it.
struct LoadCase {
    const char* name;
    std::string file;
    std::function<void(const Config&)> check;
};

class ConfigLoad : public ConfigTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(ConfigLoad, AppliesLoadRules)
{
    // The Config is const, so the check sees only what the constructor produced from the file.
    const Config config(writeCfg(GetParam().file));
    GetParam().check(config);
}

// Longer than the cap that loading puts on RomPath and SearchHistories, as the long-text cases
// below show.
const std::string kLongEntry(300, 'x');

// ControlMode=2 stays, but 3 falls back to auto. W=200 with H=100 gives 1440x900, while 201x101 is
// kept. Text that does not parse keeps the default. Any nonzero flag reads as true. Empty history
// entries are dropped before the first five are kept, so "f" is lost from a||b|c|d|e|f. NextLang
// takes Lang's value unless it is stored.
INSTANTIATE_TEST_SUITE_P(Cases, ConfigLoad, ::testing::Values(
    LoadCase{"keyboard_mode_kept", "[Set]\nControlMode=2\n",
             [](const Config& c) { EXPECT_EQ(c.ControlMode, 2); EXPECT_EQ(c.getControlMode(), 2); }},
    LoadCase{"mode_above_range_becomes_auto", "[Set]\nControlMode=3\n",
             [](const Config& c) { EXPECT_EQ(c.ControlMode, CONTROL_AUTO); }},
    LoadCase{"width_at_limit_repaired", "[Set]\nW=200\nH=100\n",
             [](const Config& c) { EXPECT_EQ(c.W, 1440); EXPECT_EQ(c.H, 900); }},
    LoadCase{"width_above_limit_kept", "[Set]\nW=201\nH=101\n",
             [](const Config& c) { EXPECT_EQ(c.W, 201); EXPECT_EQ(c.H, 101); }},
    LoadCase{"negative_size_repaired", "[Set]\nW=-5\nH=-1\n",
             [](const Config& c) { EXPECT_EQ(c.W, 1440); EXPECT_EQ(c.H, 900); }},
    LoadCase{"number_not_parsed_gives_default", "[Set]\nW=abc\nFirstRun=yes\n",
             [](const Config& c) { EXPECT_EQ(c.W, 1440); EXPECT_TRUE(c.FirstRun); }},
    LoadCase{"flags_true_for_any_nonzero", "[Set]\nCheckUpdate=0\nIsTray=7\nMaximized=-1\n",
             [](const Config& c) { EXPECT_FALSE(c.CheckUpdate); EXPECT_TRUE(c.IsTray); EXPECT_TRUE(c.Maximized); }},
    LoadCase{"histories_empty_entries_dropped_first_five_kept", "[Set]\nSearchHistories=a||b|c|d|e|f\n",
             [](const Config& c) { EXPECT_EQ(c.SearchHistories, QStringList({"a", "b", "c", "d", "e"})); }},
    LoadCase{"histories_empty_value", "[Set]\nSearchHistories=\n",
             [](const Config& c) { EXPECT_TRUE(c.SearchHistories.isEmpty()); }},
    LoadCase{"histories_cut_before_split", "[Set]\nSearchHistories=ab|" + kLongEntry + "\n",
             [](const Config& c) {
                 // The value is cut to 259 characters before it is split. "ab|" takes 3 of them,
                 // leaving 256 of the 300 x's, so the second entry has 256 characters. RomPath
                 // keeps 259 in the same way: "/" plus 258.
                 EXPECT_EQ(c.SearchHistories, QStringList({"ab", QString(256, 'x')}));
             }},
    LoadCase{"long_text_cut", "[Set]\nRomPath=/" + kLongEntry + "\n",
             [](const Config& c) { EXPECT_EQ(c.RomPath, L"/" + std::wstring(258, L'x')); }},
    LoadCase{"next_lang_follows_lang", "[Set]\nLang=2\n",
             [](const Config& c) { EXPECT_EQ(c.Lang, 2); EXPECT_EQ(c.NextLang, 2); }},
    LoadCase{"next_lang_stored_wins", "[Set]\nLang=2\nNextLang=1\n",
             [](const Config& c) { EXPECT_EQ(c.NextLang, 1); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every member is set to a value other than its default, including non-ASCII text in RomPath and
// SearchHistories, so a member that save or load misses shows up as a mismatch.
TEST_F(ConfigTest, SaveThenLoadGivesEveryMemberBack)
{
    Config saved(wide(cfgPath()));
    saved.RomPath = L"/media/\u6E38\u620F";
    saved.ControlMode = CONTROL_GAMEPAD;
    saved.LeftNavFolded = true;
    saved.CheckUpdate = false;
    saved.ShowKeyMapTips = false;
    saved.Startup = true;
    saved.IsTray = true;
    saved.NoTipModuleDownloadOfPc = true;
    saved.Maximized = true;
    saved.Uid = L"1001";
    saved.Ticket = L"secret";
    saved.W = 1600;
    saved.H = 1000;
    saved.FirstRun = false;
    saved.SkipVersion = L"1.2.3";
    saved.LeftNavIndex = 3;
    saved.Lang = 2;
    saved.NextLang = 1;
    saved.LastInteriorVersion = L"20240626";
    // A value with spaces and repeated parts, which must come back as the same single string.
    saved.LastServiceUrls = L"http://127.0.0.1:8080 http://127.0.0.1:8080 https://127.0.0.1:8443 http://127.0.0.1:8080";
    saved.SearchHistories = {QStringLiteral("\u9B42\u6597\u7F57"), QStringLiteral("mario")};
    saved.Theme = 2;
    saved.save();

    const Config loaded(wide(cfgPath()));
    EXPECT_EQ(loaded.RomPath, saved.RomPath);
    EXPECT_EQ(loaded.ControlMode, saved.ControlMode);
    EXPECT_EQ(loaded.LeftNavFolded, saved.LeftNavFolded);
    EXPECT_EQ(loaded.CheckUpdate, saved.CheckUpdate);
    EXPECT_EQ(loaded.ShowKeyMapTips, saved.ShowKeyMapTips);
    EXPECT_EQ(loaded.Startup, saved.Startup);
    EXPECT_EQ(loaded.IsTray, saved.IsTray);
    EXPECT_EQ(loaded.NoTipModuleDownloadOfPc, saved.NoTipModuleDownloadOfPc);
    EXPECT_EQ(loaded.Maximized, saved.Maximized);
    EXPECT_EQ(loaded.Uid, saved.Uid);
    EXPECT_EQ(loaded.Ticket, saved.Ticket);
    EXPECT_EQ(loaded.W, saved.W);
    EXPECT_EQ(loaded.H, saved.H);
    EXPECT_EQ(loaded.FirstRun, saved.FirstRun);
    EXPECT_EQ(loaded.SkipVersion, saved.SkipVersion);
    EXPECT_EQ(loaded.LeftNavIndex, saved.LeftNavIndex);
    EXPECT_EQ(loaded.Lang, saved.Lang);
    EXPECT_EQ(loaded.NextLang, saved.NextLang);
    EXPECT_EQ(loaded.LastInteriorVersion, saved.LastInteriorVersion);
    EXPECT_EQ(loaded.LastServiceUrls, saved.LastServiceUrls);
    EXPECT_EQ(loaded.SearchHistories, saved.SearchHistories);
    EXPECT_EQ(loaded.Theme, saved.Theme);
}

// Save rewrites only its own keys. A comment line, unknown keys in [Set] and [User], and a whole
// other section survive, and the file ends with mode 0600.
TEST_F(ConfigTest, SaveKeepsUnknownKeysAndClosesFileToOthers)
{
    const std::wstring file = writeCfg(
        "; kept comment\n"
        "[Set]\nTheme=2\nFutureOption=on\n"
        "[User]\nDeviceId=abc123\n"
        "[Other]\nx=1\n");
    ::chmod(cfgPath().c_str(), 0644);

    Config config(file);
    config.Ticket = L"secret";
    config.save();

    const std::string text = testsupport::readFile(cfgPath());
    for (const char* kept : {"; kept comment", "FutureOption=on", "DeviceId=abc123", "[Other]", "x=1"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    EXPECT_NE(text.find("Ticket=secret"), std::string::npos);

    struct stat info {};
    ASSERT_EQ(::stat(cfgPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ConfigTest, NewFileIsOwnerOnly)
{
    // A temporary Config with defaults, saved where no file exists yet.
    Config(wide(cfgPath())).save();
    struct stat info {};
    ASSERT_EQ(::stat(cfgPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Whatever stands in the settings file's place, the settings read as the defaults and
// a save leaves it as it was, its mode included.
TEST_F(ConfigTest, WhatIsNoSettingsFileGivesDefaultsAndStays)
{
    // For each shape put at the settings path, loading gives the defaults, and a save changes
    // neither the permissions of that entry nor what a later load reads.
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, cfgPath(), &why)) << why;
        const auto before = std::filesystem::status(cfgPath()).permissions();
        Config config(wide(cfgPath()));
        EXPECT_EQ(config.W, 1440);
        EXPECT_TRUE(config.FirstRun);
        config.Ticket = L"secret";
        config.save();
        EXPECT_EQ(std::filesystem::status(cfgPath()).permissions(), before);
        // A fresh load proves that the Ticket set before save was not written through the hostile
        // entry.
        EXPECT_EQ(Config(wide(cfgPath())).Ticket, L"");
    }
}

TEST_F(ConfigTest, AutoModeAsksForAGamepadAtEachUse)
{
    Config config(wide(cfgPath()));
    ASSERT_EQ(config.ControlMode, CONTROL_AUTO);
    // CONTROL_AUTO is never returned as is: it resolves to keyboard when no probe answers.
    EXPECT_EQ(config.getControlMode(), CONTROL_KEYBOARD) << "no probe installed";

    bool padAnswers = true;
    // The probe captures padAnswers by reference, so flipping it between calls shows that
    // getControlMode calls the probe each time instead of keeping an earlier answer.
    setGamepadProbe([&padAnswers] { return padAnswers; });
    EXPECT_EQ(config.getControlMode(), CONTROL_GAMEPAD);
    padAnswers = false;
    EXPECT_EQ(config.getControlMode(), CONTROL_KEYBOARD);
    EXPECT_EQ(config.ControlMode, CONTROL_AUTO) << "the resolved mode is not stored";

    padAnswers = true;
    config.ControlMode = CONTROL_KEYBOARD;
    // An explicit mode is returned unchanged, even while the probe would report a pad.
    EXPECT_EQ(config.getControlMode(), CONTROL_KEYBOARD) << "a chosen mode wins over a pad";
}

} // namespace
