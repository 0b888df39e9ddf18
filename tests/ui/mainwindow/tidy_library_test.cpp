// The library clean-up at start: emulators whose program is gone and games that
// name no ROM file are no longer installed; no game ever leaves the library because
// its files cannot be found. It runs once the window's event loop runs, its file
// checks off the GUI thread.

#include "app_fixture.h"

#include "db/DbUtil.h"
#include "support/unfound_folders.h"
#include "ui/mainwindow/LibraryTidy.h"
#include "ui/mainwindow/MainWindow.h"
#include "utils/Config.h"
#include "utils/DownloadTypes.h"
#include "utils/EmuType.h"
#include "utils/EmulatorUtil.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

using mainwindowtest::waitFor;

class TidyLibrary : public mainwindowtest::AppTest {
protected:
    static fs::path romPath() { return helmkit::wideToUtf8(OvUtil::config->RomPath); }

    static db::Game installedGame(uint64_t id, const std::string& file)
    {
        db::Game game;
        game.id = id;
        game.name = "game " + std::to_string(id);
        game.type = 1;
        game.emu_type = GBA;
        game.installed = true;
        game.save_menu = (romPath() / "GBA" / std::to_string(id)).string();
        game.filenames = {file};
        DbUtil::storage()->replace(game);
        return game;
    }
    static void createRom(const db::Game& game)
    {
        const fs::path rom = helmkit::wideToUtf8(GameUtil::getRomPaths(game).front());
        fs::create_directories(rom.parent_path());
        std::ofstream(rom) << "rom";
    }
    static std::vector<db::Game> games()
    {
        std::vector<db::Game> rows;
        DbUtil::getAll(rows);
        return rows;
    }
    static size_t installedCount()
    {
        std::vector<db::Game> installed;
        DbUtil::getInstalledGames(installed);
        return installed.size();
    }
    static db::Emulator installedEmulator()
    {
        db::Emulator emulator;
        emulator.id = 1200001;
        emulator.emu_type = GBA;
        emulator.name = "StandinGBA";
        emulator.installed = true;
        emulator.executes = {"standin-emulator"};
        DbUtil::storage()->replace(emulator);
        return emulator;
    }
};

// The window comes up first: the clean-up waits for the event loop, so a large
// library does not hold back the first window.
TEST_F(TidyLibrary, EmulatorsWithoutProgramAreNotInstalledOnceTheWindowIsUp)
{
    installedEmulator();
    MainWindow window;
    EXPECT_TRUE(EmulatorUtil::isEmuInstalled(GBA)) << "tidied before the window could show";
    EXPECT_TRUE(waitFor([] { return !EmulatorUtil::isEmuInstalled(GBA); }));
}

// Earlier versions stored a game as installed when its download began: such a row
// names no ROM file and stays in the library (its download may be resumed), but is
// no installed game.
TEST_F(TidyLibrary, GamesThatNameNoRomFileAreNotInstalled)
{
    createRom(installedGame(1000001, "kept.gba"));
    db::Game got = installedGame(1000002, "unused.gba");
    got.filenames.clear();
    DbUtil::storage()->replace(got);

    MainWindow window;
    ASSERT_TRUE(waitFor([] { return installedCount() == 1; }));
    std::vector<db::Game> installed;
    DbUtil::getInstalledGames(installed);
    EXPECT_EQ(installed.front().id, 1000001u);
    EXPECT_EQ(games().size(), 2u);
}

// Where the files of the library's games cannot be found, at one level of folders
// (testsupport::Unfound: the mount points of disks that are not mounted, links to
// disks gone, a folder the user may not search, a network share whose server went
// away), every game stays as it is: a catalogue game, one imported and renamed by
// the user, and one whose download failed since.
struct UnfoundLevel {
    const char* name;
    std::vector<const char*> folders; // below the download folder
    bool asksForAFolder;              // out of reach, the start asks for another download folder
};

class TidyUnfoundFiles : public TidyLibrary,
                         public ::testing::WithParamInterface<std::tuple<UnfoundLevel, testsupport::Unfound>> {};

TEST_P(TidyUnfoundFiles, KeepsEveryGameAsItIs)
{
    const auto& [level, how] = GetParam();
    createRom(installedGame(1000002, "catalogue.gba"));
    db::Game imported = installedGame(2, "mine.gba");
    imported.type = 2;
    imported.name = "我改的名字";
    imported.save_menu = (romPath() / "LocalGame" / "GBA" / "0000002").string();
    DbUtil::storage()->replace(imported);
    createRom(imported);
    createRom(installedGame(1000003, "failed.gba"));
    db::DownloadTask failed;
    failed.id = 1;
    failed.status = FAILED;
    failed.item_type = GAME;
    failed.tid = 1000003;
    DbUtil::storage()->replace(failed);
    installedEmulator();
    const std::vector<db::Game> before = games();

    std::vector<fs::path> folders;
    for (const char* folder : level.folders)
        folders.push_back(romPath() / folder);
    const testsupport::UnfoundFolders unfound(folders, how);
    if (how != testsupport::Unfound::EmptyFolder && level.asksForAFolder)
        onModal([](QWidget* modal) { modal->close(); });

    MainWindow window;
    ASSERT_TRUE(waitFor([] { return !EmulatorUtil::isEmuInstalled(GBA); })) << "the clean-up did not run";
    EXPECT_EQ(games(), before);
    EXPECT_EQ(logLines("removed. because not exist game"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TidyUnfoundFiles,
    ::testing::Combine(::testing::Values(UnfoundLevel{"DownloadFolder", {""}, true},
                                         UnfoundLevel{"LocalGame", {"LocalGame"}, true},
                                         UnfoundLevel{"PlatformFolders", {"GBA", "LocalGame/GBA"}, true},
                                         UnfoundLevel{"GameFolders",
                                                      {"GBA/1000002", "GBA/1000003", "LocalGame/GBA/0000002"},
                                                      false}),
                       ::testing::ValuesIn(testsupport::everyUnfound())),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + testsupport::nameOf(std::get<1>(info.param));
    });

// Between the look at the files and the change a row may change on the GUI thread
// (a download finished, an emulator was installed again): such rows stay as they are.
TEST_F(TidyLibrary, RowsChangedSinceTheLookStay)
{
    db::Game withoutRoms = installedGame(1000003, "unused.gba");
    withoutRoms.filenames.clear();
    DbUtil::storage()->replace(withoutRoms);
    db::Emulator emulator = installedEmulator();
    const LibraryTidy::Plan plan = LibraryTidy::find();
    ASSERT_EQ(plan.gamesWithoutRoms.size(), 1u);
    ASSERT_EQ(plan.emulatorsGone.size(), 1u);

    withoutRoms.filenames = {"now.gba"};
    DbUtil::storage()->replace(withoutRoms);
    emulator.version = "2";
    DbUtil::storage()->replace(emulator);
    LibraryTidy::apply(plan);

    EXPECT_EQ(installedCount(), 1u);
    EXPECT_TRUE(EmulatorUtil::isEmuInstalled(GBA));
}

} // namespace
