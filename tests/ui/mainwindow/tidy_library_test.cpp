// The library clean-up at start: emulators whose program is gone and games whose
// files are gone, the latter only while the download folder itself is there. It
// runs once the window's event loop runs, its file checks off the GUI thread.

#include "app_fixture.h"

#include "db/DbUtil.h"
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
    static db::Game installedGame(uint64_t id, const std::string& file)
    {
        db::Game game;
        game.id = id;
        game.name = "game " + std::to_string(id);
        game.type = 1;
        game.emu_type = GBA;
        game.installed = true;
        game.save_menu = helmkit::wideToUtf8(OvUtil::config->RomPath) + "/GBA/" + std::to_string(id);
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
    static bool stored(uint64_t id)
    {
        db::Game row;
        return DbUtil::getById<db::Game>(id, row);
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
    // Closes the settings dialog that an unusable download folder opens.
    static void closeSettingsWhenAsked()
    {
        onModal([](QWidget* modal) { modal->close(); });
    }
};

TEST_F(TidyLibrary, GamesWithoutFilesGoAndEmulatorsWithoutProgramAreNotInstalled)
{
    const db::Game kept = installedGame(1000001, "kept.gba");
    createRom(kept);
    installedGame(1000002, "gone.gba");
    installedEmulator();

    MainWindow window;
    ASSERT_TRUE(waitFor([] { return !stored(1000002); }));
    EXPECT_TRUE(stored(1000001));
    EXPECT_FALSE(stored(1000002));
    EXPECT_FALSE(EmulatorUtil::isEmuInstalled(GBA));
    EXPECT_EQ(logLines("removed. because not exist game."), 1);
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
    EXPECT_TRUE(stored(1000002));
}

// A game whose files are gone while its download is unfinished (a failed download
// an earlier rescan had taken for installed) keeps its row, not installed, so that
// the download can still be retried; the files of a finished one say it is gone.
TEST_F(TidyLibrary, GamesWhoseDownloadIsUnfinishedStayForIt)
{
    installedGame(1000002, "failed.gba");
    installedGame(1000003, "finished.gba");
    for (const auto& [task, status] : {std::pair{1, FAILED}, std::pair{2, FINISHED}}) {
        db::DownloadTask row;
        row.id = task;
        row.status = status;
        row.item_type = GAME;
        row.tid = 1000001 + task;
        DbUtil::storage()->replace(row);
    }

    MainWindow window;
    ASSERT_TRUE(waitFor([] { return !stored(1000003); }));
    db::Game failed;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000002, failed));
    EXPECT_FALSE(failed.installed);
}

// A download folder on a disk that is not mounted says nothing about the games.
TEST_F(TidyLibrary, UnreachableDownloadFolderKeepsEveryGame)
{
    installedGame(1000002, "gone.gba");
    OvUtil::config->RomPath = helmkit::utf8ToWide((home() / "unmounted/Games").string());

    closeSettingsWhenAsked();
    MainWindow window;
    // A game gone from the folder in use after the settings: once the clean-up ran,
    // it has gone, or the clean-up said that folder is unreachable too.
    installedGame(1000003, "gone.gba");
    ASSERT_TRUE(waitFor([this] {
        return !stored(1000003) || logLines("game folder not reachable, library not tidied.") == 1;
    }));
    EXPECT_TRUE(stored(1000002));
}

// A platform folder, or the folder of imported games, linked to a disk that is not
// mounted: its games cannot be reached and stay as they are (the user's name of an
// import too); a game whose own folder is plainly gone still goes.
class TidyLinkedFolder : public TidyLibrary, public ::testing::WithParamInterface<const char*> {};

TEST_P(TidyLinkedFolder, OnADiskThatIsNotMountedKeepsItsGames)
{
    const fs::path romPath = helmkit::wideToUtf8(OvUtil::config->RomPath);
    const fs::path linked = GetParam();
    const fs::path disk = home() / "disk";
    fs::create_directories(disk / linked);
    fs::remove_all(romPath / linked);
    fs::create_symlink(disk / linked, romPath / linked);

    db::Game catalogue = installedGame(1000002, "kept.gba");
    createRom(catalogue);
    db::Game imported = installedGame(2, "mine.gba");
    imported.type = 2;
    imported.name = "我改的名字";
    imported.save_menu = (romPath / "LocalGame" / "GBA" / "0000002").string();
    DbUtil::storage()->replace(imported);
    createRom(imported);
    db::Game gone = installedGame(1000003, "gone.gba");
    gone.save_menu = (romPath / "FC" / "1000003").string();
    DbUtil::storage()->replace(gone);
    fs::rename(disk, home() / "unplugged");

    if (linked == "LocalGame")
        closeSettingsWhenAsked(); // its platform folders cannot be made now
    MainWindow window;
    ASSERT_TRUE(waitFor([] { return !stored(1000003); }));
    db::Game row;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000002, row));
    EXPECT_EQ(row, catalogue);
    ASSERT_TRUE(DbUtil::getById<db::Game>(2, row));
    EXPECT_EQ(row, imported);
}

INSTANTIATE_TEST_SUITE_P(Folders, TidyLinkedFolder, ::testing::Values("GBA", "LocalGame"));

// The window comes up first: the clean-up waits for the event loop, so a large
// library does not hold back the first window.
TEST_F(TidyLibrary, RunsOnceTheWindowIsUp)
{
    installedGame(1000002, "gone.gba");
    MainWindow window;
    EXPECT_TRUE(stored(1000002)) << "tidied before the window could show";
    EXPECT_TRUE(waitFor([] { return !stored(1000002); }));
}

// Between the look at the files and the change a row may change on the GUI thread
// (a download finished, an emulator was installed again): such rows stay as they are.
TEST_F(TidyLibrary, RowsChangedSinceTheLookStay)
{
    db::Game redownloaded = installedGame(1000002, "gone.gba");
    db::Game withoutRoms = installedGame(1000003, "unused.gba");
    withoutRoms.filenames.clear();
    DbUtil::storage()->replace(withoutRoms);
    db::Emulator emulator = installedEmulator();
    const LibraryTidy::Plan plan = LibraryTidy::find(OvUtil::config->RomPath);
    ASSERT_EQ(plan.gamesGone.size(), 1u);
    ASSERT_EQ(plan.gamesWithoutRoms.size(), 1u);
    ASSERT_EQ(plan.emulatorsGone.size(), 1u);

    redownloaded.filenames = {"fresh.gba"};
    createRom(redownloaded);
    DbUtil::storage()->replace(redownloaded);
    withoutRoms.filenames = {"now.gba"};
    DbUtil::storage()->replace(withoutRoms);
    emulator.version = "2";
    DbUtil::storage()->replace(emulator);
    LibraryTidy::apply(plan);

    EXPECT_TRUE(stored(1000002));
    EXPECT_EQ(installedCount(), 2u);
    EXPECT_TRUE(EmulatorUtil::isEmuInstalled(GBA));
}

} // namespace
