// The library clean-up at start: emulators whose program is gone and games whose
// files are gone, the latter only while the download folder itself is there.

#include "app_fixture.h"

#include "db/DbUtil.h"
#include "ui/mainwindow/MainWindow.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/EmulatorUtil.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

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
    // Closes the settings dialog that an unusable download folder opens.
    static void closeSettingsWhenAsked()
    {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [poll] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                poll->deleteLater();
                poll->stop();
                modal->close();
            }
        });
        poll->start(20);
    }
};

TEST_F(TidyLibrary, GamesWithoutFilesGoAndEmulatorsWithoutProgramAreNotInstalled)
{
    const db::Game kept = installedGame(1000001, "kept.gba");
    createRom(kept);
    installedGame(1000002, "gone.gba");
    db::Emulator emulator;
    emulator.id = 1200001;
    emulator.emu_type = GBA;
    emulator.name = "StandinGBA";
    emulator.installed = true;
    emulator.executes = {"standin-emulator"};
    DbUtil::storage()->replace(emulator);

    MainWindow window;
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
    std::vector<db::Game> installed;
    DbUtil::getInstalledGames(installed);
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(installed.front().id, 1000001u);
    EXPECT_TRUE(stored(1000002));
}

// A download folder on a disk that is not mounted says nothing about the games.
TEST_F(TidyLibrary, UnreachableDownloadFolderKeepsEveryGame)
{
    installedGame(1000002, "gone.gba");
    OvUtil::config->RomPath = helmkit::utf8ToWide((home() / "unmounted/Games").string());

    closeSettingsWhenAsked();
    MainWindow window;
    EXPECT_TRUE(stored(1000002));
}

} // namespace
