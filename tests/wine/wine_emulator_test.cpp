// Games started in the Windows stand-in emulator under a real Wine: the ROM path
// as the Windows program sees it, the configuration in and back, ending a running
// copy, registry settings imported and exported with Wine's regedit, and a start
// dialog closed on a private X display.

#include "wine_prefix.h"

#include "emulator/emulator_fixture.h"
#include "support/private_display.h"
#include "support/wait.h"

#include "emulator/ConfigItem.h"
#include "emulator/Emulator.h"
#include "emulator/RegFileKeys.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/EmulatorUtil.h"

#include <helmkit/process.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::ScopedEnv;

constexpr int64_t kGbaEmulator = 1200001;
constexpr int64_t kNdsEmulator = 1270001;
constexpr const char* kSettingsKey = "HKEY_CURRENT_USER\\Software\\OrvaneStandin";

class WineEmulator : public EmulatorTest {
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_WINE();
        EmulatorTest::SetUp();
        prefix = std::make_unique<winetest::WinePrefix>();
    }

    void TearDown() override
    {
        prefix.reset();
        if (config)
            EmulatorTest::TearDown();
    }

    // A row running the Windows stand-in with the ROM path as its one argument.
    static db::Emulator windowsRow(int64_t id = kGbaEmulator, int type = GBA)
    {
        db::Emulator row = standinRow(id, type);
        row.executes = {"standin-emulator.exe"};
        row.execute_param = "@";
        return row;
    }

    fs::path installWindows(const db::Emulator& row, const std::map<std::string, std::string>& gamepadStore)
    {
        return install(row, gamepadStore, {}, winetest::windowsPrograms() / "standin-emulator.exe");
    }

    // The path as the Windows programs see it.
    static std::string windowsForm(const fs::path& path)
    {
        return helmkit::wideToUtf8(helmkit::pathForProgram(L"x.exe", wide(path)));
    }

    std::unique_ptr<winetest::WinePrefix> prefix;
};

struct RomCase {
    const char* name;
    const char* rom;
};

class WineGameLaunch : public WineEmulator, public ::testing::WithParamInterface<RomCase> {};

// Run in the C locale: the arguments still reach the Windows program as they are.
TEST_P(WineGameLaunch, RomPathArrivesAsOneArgumentTheProgramOpens)
{
    ScopedEnv locale("LC_ALL", "C");
    ScopedEnv edit("ORVANE_STANDIN_EDIT", "cfg/keys.cfg");
    const fs::path dir = installWindows(windowsRow(), {{"keys.cfg", "pad\n"}, {"settings.ini", "s\n"}});
    const db::Game g = game(GBA, GetParam().rom);

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    const nlohmann::json runs = runsIn(dir);
    ASSERT_EQ(runs.size(), 1u);
    const std::string rom = windowsForm(helmkit::wideToUtf8(romPathOf(g)));
    EXPECT_EQ(runs[0]["argv"].size(), 2u) << runs[0]["argv"].dump();
    EXPECT_EQ(runs[0]["argv"][1], rom);
    EXPECT_EQ(runs[0]["readable"], nlohmann::json::array({rom}));
    EXPECT_EQ(runs[0]["cwd"], windowsForm(dir));
    EXPECT_EQ(runs[0]["configs"], nlohmann::json({{"cfg/keys.cfg", "pad\n"}, {"cfg/settings.ini", "s\n"}}));
    EXPECT_EQ(readFile(dir / "UserGamePadCfg/keys.cfg"), "pad\nstandin-edited=1\n");
}

INSTANTIATE_TEST_SUITE_P(Roms, WineGameLaunch,
                         ::testing::Values(RomCase{"Blank", "Super Game (USA).gba"},
                                           RomCase{"Chinese", "魂斗罗 合集.gba"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WineEmulator, RunningCopyIsEnded)
{
    const db::Emulator row = windowsRow();
    const fs::path dir = installWindows(row, {});
    ScopedEnv sleep("ORVANE_STANDIN_SLEEP_MS", "60000");
    helmkit::Process running;
    ASSERT_TRUE(running.start(wide(dir / "standin-emulator.exe"), {}, wide(dir)));
    testsupport::waitFor([&] { return !runsIn(dir).empty(); });
    ASSERT_EQ(runsIn(dir).size(), 1u);

    EXPECT_TRUE(Emulator::create(row)->killRunningExe(0));

    EXPECT_TRUE(running.waitFor(10000));
}

struct StartDialogCase {
    const char* name;
    const char* delayMs; // before the stand-in shows its dialog
};

class NdsStartDialog : public WineEmulator, public ::testing::WithParamInterface<StartDialogCase> {};

// Under Wine the dialog's X window has the program's name as its class, not the
// Windows dialog class: it is found by its title and the started program. A cold
// Wine start on a busy machine can take more than five seconds before the program
// shows it: a dialog six seconds after the program's start stands in for that.
TEST_P(NdsStartDialog, IsClosedWithEscape)
{
    prefix->waitForServerEnd();
    const testsupport::PrivateDisplay display;
    if (display.failure())
        GTEST_SKIP() << *display.failure();
    ASSERT_TRUE(prefix->keepServerRunning());
    const fs::path dir = installWindows(windowsRow(kNdsEmulator, NDS), {});
    ScopedEnv dialog("ORVANE_STANDIN_DIALOG", "DeSmuME 0.9.11 svn0 x86-JIT");
    ScopedEnv delay("ORVANE_STANDIN_DIALOG_DELAY_MS", GetParam().delayMs);
    const db::Game g = game(NDS, "Kart Race (Europe).nds");

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    const nlohmann::json runs = runsIn(dir);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].value("dialog", ""), "cancelled") << log();
}

INSTANTIATE_TEST_SUITE_P(Cases, NdsStartDialog,
                         ::testing::Values(StartDialogCase{"ShownAtOnce", "0"},
                                           StartDialogCase{"ShownAfterSixSeconds", "6000"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The names Windows programs cannot open, as helmkit tells them, against what the
// Windows stand-in opens under Wine: one run handed a file of each name, each in a
// folder of its own, and one of each name as a folder holding a plain file.
TEST_F(WineEmulator, NamesTheProgramCannotOpenAreThoseWineRefuses)
{
    const fs::path dir = installWindows(windowsRow(), {});
    const std::wstring program = wide(dir / "standin-emulator.exe");
    const std::vector<std::string> names{"Plain (USA).gba", "a?b.gba", "a*b.gba", "a|b.gba", "a<b.gba", "a>b.gba",
                                         "a\"b.gba", "tab\tname.gba", "trailing blank ", "trailing dot.",
                                         " leading blank.gba", "a:b.gba", "con", "Con .gba", "aux.tar.gz", "com1.gba",
                                         "LPT9", "conout$.x", "com0.gba", "console.gba", "a~1.gba"};
    std::vector<std::wstring> arguments;
    std::vector<std::string> opened;
    int index = 0;
    for (const std::string& name : names) {
        for (const bool asFolder : {false, true}) {
            const fs::path file = asFolder ? romDir() / "folders" / name / "x.gba"
                                           : romDir() / "files" / std::to_string(index++) / name;
            writeFile(file, "rom");
            const std::wstring path = wide(file);
            arguments.push_back(helmkit::pathForProgram(program, path));
            if (!helmkit::nameProgramCannotOpen(program, path))
                opened.push_back(helmkit::wideToUtf8(arguments.back()));
        }
    }
    helmkit::Process run;
    ASSERT_TRUE(run.start(program, arguments, wide(dir)));
    ASSERT_TRUE(run.waitFor(60000));

    const nlohmann::json runs = runsIn(dir);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["readable"], nlohmann::json(opened));
}

// A ROM whose name the Windows emulator cannot open is not handed to it: the user
// is told the name instead of a launch that ends at once without a word.
TEST_F(WineEmulator, LaunchNamesTheRomNameTheEmulatorCannotOpen)
{
    const fs::path dir = installWindows(windowsRow(), {});
    for (const std::string rom : {"Kart Race?.gba", "con.gba", "Kart Race (Europe)."}) {
        const db::Game g = game(GBA, rom);

        EXPECT_FALSE(EmulatorUtil::launchGame(g, romPathOf(g))) << rom;

        EXPECT_NE(log().find("“" + rom + "”"), std::string::npos) << log();
    }
    EXPECT_TRUE(runsIn(dir).empty());
}

// Reads a .reg file as regedit writes it (UTF-16 with its byte-order mark) or as text.
std::string regText(const fs::path& file)
{
    const std::string bytes = readFile(file);
    if (bytes.rfind("\xFF\xFE", 0) != 0)
        return bytes;
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.data() + 2),
                              static_cast<qsizetype>((bytes.size() - 2) / 2))
        .toStdString();
}

TEST_F(WineEmulator, RegistrySettingsAreImportedAndExportedBack)
{
    db::Emulator row = windowsRow();
    row.key_configs = "[]";
    row.set_configs = nlohmann::json(std::vector<ConfigItem>{{std::nullopt, "settings.reg", kSettingsKey}}).dump();
    const fs::path dir = installWindows(
        row, {{"settings.reg", std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + kSettingsKey +
                                   "]\r\n\"Volume\"=\"150\"\r\n"}});
    const fs::path stored = dir / "UserGamePadCfg/settings.reg";
    const auto emulator = Emulator::create(row);

    ASSERT_TRUE(emulator->onCopyConfig(L"", false, CONTROL_GAMEPAD));
    std::wstring volume;
    EXPECT_EQ(helmkit::regReadString(helmkit::RegistryRoot::CurrentUser, L"Software\\OrvaneStandin", L"Volume", volume),
              0);
    EXPECT_EQ(volume, L"150");

    ASSERT_EQ(prefix->run("reg", {"add", kSettingsKey, "/v", "Volume", "/d", "200", "/f"}), 0);
    ASSERT_TRUE(emulator->onCopyConfig(L"", true, CONTROL_GAMEPAD));
    const std::string exported = regText(stored);
    EXPECT_NE(exported.find("\"Volume\"=\"200\""), std::string::npos) << exported;
    EXPECT_TRUE(regKeysLieUnderUserSoftware(wide(stored)));

    // A key that is gone exports nothing: the stored settings stay.
    ASSERT_EQ(prefix->run("reg", {"delete", kSettingsKey, "/f"}), 0);
    ASSERT_TRUE(emulator->onCopyConfig(L"", true, CONTROL_GAMEPAD));
    EXPECT_EQ(regText(stored), exported);
}

} // namespace
