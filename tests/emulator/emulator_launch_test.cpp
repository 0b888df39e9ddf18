// Games started through the stand-in emulator: configuration in and back, the
// running copy, one game at a time, PC games and the failures.

#include "emulator_fixture.h"

#include "emulator/Emulator.h"
#include "utils/EmulatorUtil.h"
#include "db/DbUtil.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/OvUtil.h"

#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::ScopedEnv;

namespace {

constexpr int64_t kGbaEmulator = 1200001;

// Reads the published game process under its mutex. It is non-null while a launch holds a running
// game, so tests wait on it to know the first launch is under way.
bool gamePublished()
{
    std::lock_guard lock(OvUtil::gameProcessMutex);
    return OvUtil::gameProcess != nullptr;
}

using testsupport::waitFor;

struct ModeCase {
    const char* name;
    int mode;
    const char* installed;
};

class ConfigForMode : public EmulatorTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ConfigForMode, InstalledBeforeAndCopiedBackAfter)
{
    config->ControlMode = GetParam().mode;
    db::Emulator row = standinRow(kGbaEmulator, GBA);
    // With "@" the program receives exactly one argument, the ROM path, as the argv checks below
    // require.
    row.execute_param = "@";
    const fs::path dir = install(row, {{"keys.cfg", "pad\n"}, {"settings.ini", "s\n"}},
                                 {{"keys.cfg", "kbd\n"}, {"settings.ini", "s\n"}});
    // Spaces and quotes in the ROM name check that the path still arrives as a single argument.
    const db::Game g = game(GBA, "a b 'c'.gba");
    ScopedEnv edit("ORVANE_STANDIN_EDIT", "cfg/keys.cfg");

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    const nlohmann::json runs = runsIn(dir);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["argv"].size(), 2u);
    EXPECT_EQ(runs[0]["argv"][1], helmkit::wideToUtf8(romPathOf(g)));
    EXPECT_EQ(runs[0]["cwd"], dir.string());
    EXPECT_EQ(runs[0]["configs"]["cfg/keys.cfg"], GetParam().installed);
    EXPECT_EQ(runs[0]["configs"]["cfg/settings.ini"], "s\n");
    const fs::path userStore = dir / (GetParam().mode == CONTROL_KEYBOARD ? "UserKeyBoardCfg" : "UserGamePadCfg");
    EXPECT_EQ(readFile(userStore / "keys.cfg"), std::string(GetParam().installed) + "standin-edited=1\n");
    EXPECT_EQ(readFile(dir / "GamePadCfg/keys.cfg"), "pad\n");
    EXPECT_EQ(readFile(dir / "KeyBoardCfg/keys.cfg"), "kbd\n");
}

INSTANTIATE_TEST_SUITE_P(Modes, ConfigForMode,
                         ::testing::Values(ModeCase{"Gamepad", CONTROL_GAMEPAD, "pad\n"},
                                           ModeCase{"Keyboard", CONTROL_KEYBOARD, "kbd\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

using Launch = EmulatorTest;

// After the first launch the shipped default changes. The second run must still install the user
// store's edited copy, "pad\nstandin-edited=1\n", which shows the user store is seeded only when
// absent. The second edit is then appended to that copy.
TEST_F(Launch, UserStoreSeededOnceFromTheDefaults)
{
    const fs::path dir = install(standinRow(kGbaEmulator, GBA), {{"keys.cfg", "pad\n"}}, {});
    const db::Game g = game(GBA, "x.gba");
    ScopedEnv edit("ORVANE_STANDIN_EDIT", "cfg/keys.cfg");
    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));
    writeFile(dir / "GamePadCfg/keys.cfg", "new defaults\n");

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    EXPECT_EQ(runsIn(dir)[1]["configs"]["cfg/keys.cfg"], "pad\nstandin-edited=1\n");
    EXPECT_EQ(readFile(dir / "UserGamePadCfg/keys.cfg"), "pad\nstandin-edited=1\nstandin-edited=2\n");
}

TEST_F(Launch, PerGameFileFallsBackToTheDefaultThenIsSavedUnderTheGame)
{
    db::Emulator row = standinRow(kGbaEmulator, GBA);
    row.key_configs = R"([{"defaultsource":"default.cfg","source":"~.cfg","target":"cfg/~.cfg"}])";
    const fs::path dir = install(row, {{"default.cfg", "default\n"}}, {});
    const db::Game g = game(GBA, "sf2.zip");
    ScopedEnv edit("ORVANE_STANDIN_EDIT", "cfg/sf2.cfg");

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    EXPECT_EQ(runsIn(dir)[0]["configs"], nlohmann::json({{"cfg/default.cfg", "default\n"}}));
    EXPECT_EQ(readFile(dir / "UserGamePadCfg/sf2.cfg"), "standin-edited=1\n");
    EXPECT_EQ(readFile(dir / "UserGamePadCfg/default.cfg"), "default\n");
}

TEST_F(Launch, RunningCopyOfThisEmulatorOnlyIsEnded)
{
    const fs::path dir = install(standinRow(kGbaEmulator, GBA), {}, {});
    testsupport::TempDir elsewhere;
    fs::copy_file(standinProgram(), elsewhere / "standin-emulator");
    helmkit::Process ours;
    helmkit::Process sameName;
    {
        ScopedEnv sleep("ORVANE_STANDIN_SLEEP_MS", "30000");
        ASSERT_TRUE(ours.start(wide(dir / "standin-emulator"), {}, wide(dir)));
        ASSERT_TRUE(sameName.start(wide(elsewhere / "standin-emulator"), {}, wide(elsewhere.path())));
    }
    // Both copies must have recorded a run, and so be alive, before the launch looks for running
    // copies.
    ASSERT_TRUE(waitFor([&] { return runsIn(dir).size() == 1 && runsIn(elsewhere.path()).size() == 1; }));
    const db::Game g = game(GBA, "x.gba");

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    // `waitFor(0)` returning true means the process has already ended.
    EXPECT_TRUE(ours.waitFor(0));
    EXPECT_FALSE(sameName.waitFor(0));
    sameName.terminate();
}

TEST_F(Launch, SecondGameRefusedUntilTheFirstEnded)
{
    const fs::path dir = install(standinRow(kGbaEmulator, GBA), {}, {});
    const db::Game g = game(GBA, "x.gba");
    std::future<LaunchResult> first;
    {
        ScopedEnv sleep("ORVANE_STANDIN_SLEEP_MS", "1500");
        // The sleep only needs to apply to the first game, so its scope closes once that game is
        // published.
        first = std::async(std::launch::async, [&] { return EmulatorUtil::launchGame(g, romPathOf(g)); });
        ASSERT_TRUE(waitFor(gamePublished));
    }

    EXPECT_FALSE(EmulatorUtil::launchGame(g, romPathOf(g)));
    EXPECT_NE(log().find("请先关闭上个游戏"), std::string::npos);

    ASSERT_TRUE(first.get());
    EXPECT_EQ(runsIn(dir).size(), 1u);
    EXPECT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));
    EXPECT_EQ(runsIn(dir).size(), 2u);
}

TEST_F(Launch, QuitEndsTheRunningGame)
{
    install(standinRow(kGbaEmulator, GBA), {}, {});
    const db::Game g = game(GBA, "x.gba");
    ScopedEnv sleep("ORVANE_STANDIN_SLEEP_MS", "30000");
    auto launch = std::async(std::launch::async, [&] { return EmulatorUtil::launchGame(g, romPathOf(g)); });
    ASSERT_TRUE(waitFor(gamePublished));

    OvUtil::terminateGameProcess();

    ASSERT_EQ(launch.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(launch.get());
    EXPECT_FALSE(gamePublished());
}

// Each bad row is stored with `replace`, and N64 has no row at all. Every case must make the
// launch return false.
TEST_F(Launch, FailuresStartNothing)
{
    db::Emulator noExecutable = standinRow(kGbaEmulator, GBA);
    noExecutable.executes.clear();
    db::Emulator escaping = standinRow(1210001, SFC);
    escaping.executes = {"../../../../bin/true"};
    db::Emulator unsafeName = standinRow(1240001, GBC);
    unsafeName.name = "..";
    const struct {
        const char* name;
        std::optional<db::Emulator> row;
        int type;
    } cases[] = {
        {"record without executables", noExecutable, GBA},
        {"executable outside the install folder", escaping, SFC},
        {"emulator name that is no folder name", unsafeName, GBC},
        {"platform without an emulator", std::nullopt, N64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.row)
            DbUtil::storage()->replace(*c.row);
        const db::Game g = game(c.type, "x.rom");
        EXPECT_FALSE(EmulatorUtil::launchGame(g, romPathOf(g)));
    }
}

// Every way a launch fails ends in an error toast that names the game and says why:
// no Wine for a Windows program, a program that is gone or may not run, a program
// that ends with an error right after its start, no emulator at all.
TEST_F(Launch, FailedLaunchSaysWhichGameAndWhy)
{
    // Points `WINE` at a path that does not exist, so Windows programs (".exe") find no Wine.
    ScopedEnv noWine("WINE", "/nonexistent/wine");
    // Installs a row with the one executable and lets `spoil` alter the install folder. The id
    // 1000*type+1 keeps each platform's row distinct.
    const auto emulatorGame = [this](int type, const char* executable, const std::function<void(const fs::path&)>& spoil) {
        db::Emulator row = standinRow(1000 * type + 1, type);
        row.executes = {executable};
        spoil(install(row, {}, {}));
        return game(type, "x.rom");
    };
    const auto pcGame = [this](const char* program) {
        db::Game g = game(PC, program);
        fs::copy_file(standinProgram(), fs::path(g.save_menu) / program, fs::copy_options::overwrite_existing);
        return g;
    };
    const auto asIs = [](const fs::path&) {};
    const struct {
        const char* name;
        std::function<db::Game()> make;
        const char* exitCode;
        const char* reason;
    } cases[] = {
        {"Windows emulator without Wine", [&] { return emulatorGame(GBA, "emu.exe", asIs); }, "0", "没有找到 Wine"},
        {"emulator program gone",
         [&] { return emulatorGame(SFC, "standin-emulator", [](const fs::path& dir) { fs::remove(dir / "standin-emulator"); }); },
         "0", "找不到程序“standin-emulator”"},
        {"emulator program not executable",
         [&] {
             return emulatorGame(GBC, "standin-emulator", [](const fs::path& dir) {
                 fs::permissions(dir / "standin-emulator", fs::perms::owner_read | fs::perms::owner_write);
             });
         },
         "0", "没有运行程序“standin-emulator”的权限"},
        {"emulator ending at once with an error", [&] { return emulatorGame(MD, "standin-emulator", asIs); }, "3",
         "退出代码 3"},
        {"PC game without Wine", [&] { return pcGame("game.exe"); }, "0", "没有找到 Wine"},
        {"PC game ending at once with an error", [&] { return pcGame("standin-emulator"); }, "4", "退出代码 4"},
        {"platform without an emulator", [&] { return game(N64, "x.rom"); }, "0", "没有此平台的模拟器"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv exitCode("ORVANE_STANDIN_EXIT_CODE", c.exitCode);
        db::Game g = c.make();
        // The game name is set so the log check can find it in the reported message.
        g.name = std::string("Game of ") + c.name;

        const LaunchResult result = EmulatorUtil::launchGame(g, romPathOf(g));

        EXPECT_FALSE(result);
        EXPECT_TRUE(result.reason().contains(QString::fromUtf8(c.reason))) << result.reason().toStdString();
        // Each failure must be logged as "无法启动“<game>”：" followed by the same reason the result
        // carries.
        EXPECT_NE(log().find("无法启动“" + g.name + "”：" + result.reason().toStdString()), std::string::npos);
    }
}

// A PC game's program must run with its own folder as working directory and get no arguments, so
// argv holds only the program.
TEST_F(Launch, PcGameRunsInItsFolder)
{
    db::Game g = game(PC, "standin-emulator");
    const fs::path folder = g.save_menu;
    fs::copy_file(standinProgram(), folder / "standin-emulator", fs::copy_options::overwrite_existing);

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    const nlohmann::json runs = runsIn(folder);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]["cwd"], folder.string());
    EXPECT_EQ(runs[0]["argv"].size(), 1u);
}

// The program path lies outside the game folder, so the launch must be refused and nothing may run
// there.
TEST_F(Launch, PcProgramOutsideTheGameFolderRefused)
{
    db::Game g = game(PC, "game.exe");
    testsupport::TempDir elsewhere;
    fs::copy_file(standinProgram(), elsewhere / "standin-emulator");

    EXPECT_FALSE(EmulatorUtil::launchGame(g, wide(elsewhere / "standin-emulator")));
    EXPECT_EQ(runsIn(elsewhere.path()).size(), 0u);
}

TEST_F(Launch, FBAlphaFallsBackToItsNextExecutableAndCopiesTheRom)
{
    db::Emulator row = standinRow(1260001, ARCADE);
    row.executes = {"second"};
    const fs::path dir = install(row, {}, {});
    row.executes = {"absent-program", "second"};
    DbUtil::storage()->replace(row);
    const db::Game g = game(ARCADE, "sf2.zip");
    ScopedEnv sleep("ORVANE_STANDIN_SLEEP_MS", "600");

    ASSERT_TRUE(EmulatorUtil::launchGame(g, romPathOf(g)));

    const nlohmann::json runs = runsIn(dir);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(fs::path(runs[0]["argv"][0].get<std::string>()).filename(), "second");
    EXPECT_NE(log().find("launch success, emu Standin126"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "roms/sf2.zip"));
}

// The arcade adapter copies the ROM beside itself before the start: a copy that fails
// names the file, the emulator's folder and why.
TEST_F(Launch, FBAlphaThatCannotCopyTheRomSaysWhichAndWhy)
{
    // A plain file named "roms" blocks the copy into that folder. The logged error must name the
    // ROM path, the target and the reason, and nothing may run.
    const db::Emulator row = standinRow(1260001, ARCADE);
    const fs::path dir = install(row, {}, {});
    writeFile(dir / "roms", "a file where the folder goes");
    const db::Game g = game(ARCADE, "sf2.zip");

    EXPECT_FALSE(EmulatorUtil::launchGame(g, romPathOf(g)));

    const std::string told = "无法把游戏文件复制到模拟器的文件夹（路径中的一部分是文件而不是文件夹）：" +
                             helmkit::wideToUtf8(romPathOf(g)) + " → " + (dir / "roms").string();
    EXPECT_NE(log().find(told), std::string::npos) << log();
    EXPECT_TRUE(runsIn(dir).empty());
}

// The arcade adapters try their executables in turn. One that ends at once with exit
// code 0 has run (the demo's stand-in writes what it was given and ends): the launch
// succeeds, tries no further executable, and is over as soon as the emulator is, so
// that the next start is not refused. One that ends at once with an error fails.
TEST_F(Launch, ArcadeEmulatorEndingAtOnceWithZeroHasRunAndHoldsNothingAfterItsEnd)
{
    // Each arcade emulator is run with exit code 0 and exit code 7. Code 0 must count as played
    // after one run. Code 7 must fail after trying both executables.
    const struct {
        const char* name;
        int64_t id;
        int type;
    } emulators[] = {{"FB Alpha", 1260001, ARCADE}, {"MAME", 1230001, MAME}, {"MAMEPlus", 1460001, MAMEPlus}};
    const struct {
        const char* exitCode;
        bool played;
    } ends[] = {{"0", true}, {"7", false}};
    for (const auto& emulator : emulators) {
        db::Emulator row = standinRow(emulator.id, emulator.type);
        const fs::path dir = install(row, {}, {});
        // Listing the program twice makes a fallback visible as a second recorded run.
        row.executes.push_back(row.executes.front());
        DbUtil::storage()->replace(row);
        const db::Game g = game(emulator.type, "sf2.zip");
        for (const auto& end : ends) {
            SCOPED_TRACE(std::string(emulator.name) + ", exit code " + end.exitCode);
            // The run file is cleared so each exit code counts only its own runs.
            fs::remove(dir / "standin-run.json");
            ScopedEnv exitCode("ORVANE_STANDIN_EXIT_CODE", end.exitCode);

            const LaunchResult result = EmulatorUtil::launchGame(g, romPathOf(g));
            const auto over = fs::file_time_type::clock::now();

            EXPECT_EQ(bool(result), end.played) << result.reason().toStdString();
            const size_t runs = runsIn(dir).size();
            EXPECT_EQ(runs, end.played ? 1u : 2u) << "executables tried";
            ASSERT_GE(runs, 1u);
            // The time the launch held on after the emulator's end (its last write).
            const auto heldOn = over - fs::last_write_time(dir / "standin-run.json");
            EXPECT_LT(heldOn, std::chrono::milliseconds(1500))
                << std::chrono::duration_cast<std::chrono::milliseconds>(heldOn).count() << " ms";
        }
        // An exit code of 0 must never be reported as an error exit.
        EXPECT_EQ(log().find("无法启动“" + g.name + "”：程序启动后随即出错退出（退出代码 0）"), std::string::npos);
    }
}

} // namespace
