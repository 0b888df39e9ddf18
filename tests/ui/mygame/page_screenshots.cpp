// Not a test: renders the tiles, the game information dialog and the my-games page
// against the demo service and saves them as PNG files, for looking at under Xvfb:
//   ORVANE_SHOT_DIR=/tmp/shots ORVANE_SHOT_THEME=2 QT_QPA_PLATFORM=xcb
//     xvfb-run -a -s "-screen 0 1400x1000x24" bin/gamepage_screenshots
// ORVANE_SHOT_THEME is 1 (light) or 2 (dark); the texts are English. The large
// library (ORVANE_SHOT_GAMES games, 5000 by default) is shot at its top, middle and end.

#include "game_page_fixture.h"

#include "db/DbUtil.h"
#include "emulator/CatalogueRows.h"
#include "support/wait.h"
#include "ui/gameinfo/GameInfoDialog.h"
#include "ui/gameitem/GameItem.h"
#include "ui/gameitem/MyGameItem.h"
#include "ui/gameitem/NewItem.h"
#include "ui/gameitem/QtFcLabel.h"
#include "ui/gameitem/WeekItem.h"
#include "ui/mygame/MyGameWidget.h"
#include "ui/common/ProgressButton.h"
#include "utils/DownloadTypes.h"
#include "utils/OvUtil.h"
#include "utils/web/OvHttp.h"

#include <widgetkit/QtCarousel.h>

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QResource>
#include <QScrollBar>
#include <QListWidget>
#include <QTest>
#include <QTranslator>

#include <fstream>

namespace {

class Screenshots : public gamepage::GamePageTest {
protected:
    void SetUp() override
    {
        GamePageTest::SetUp();
        // The skip comes after the base SetUp so the fixture is always set up; GTEST_SKIP inside
        // SetUp skips the test body too.
        if (qEnvironmentVariableIsEmpty("ORVANE_SHOT_DIR"))
            GTEST_SKIP() << "ORVANE_SHOT_DIR is not set";
        outDir = qEnvironmentVariable("ORVANE_SHOT_DIR");
        // qEnvironmentVariableIntValue gives 0 when the variable is unset or not a number, so
        // anything but 2 picks theme 1 and the file suffix "light".
        theme = qEnvironmentVariableIntValue("ORVANE_SHOT_THEME") == 2 ? 2 : 1;
        config->Theme = theme;
        config->Lang = 2;
        ASSERT_TRUE(OvUtil::applyTheme());
        // Each translator is parented to qApp, so it outlives this test. A catalogue that fails to
        // load stops the setup before the demo service starts.
        for (const char* catalogue : {":/i18n/ov_en.qm", ":/i18n/ov2_en.qm"}) {
            auto* translator = new QTranslator(qApp);
            ASSERT_TRUE(translator->load(catalogue));
            QCoreApplication::installTranslator(translator);
        }
        startDemoService();
    }

    // Fetches the record from the demo service, converts it to a library row and stores it.
    // Setting update_time to the id gives a game with a larger id a larger update time. A failed
    // fetch is only an EXPECT, so the row is still stored and returned.
    db::Game libraryGame(uint64_t id, bool installed = true)
    {
        apifox::Game record;
        EXPECT_EQ(OVHttp::getGameInfo(record, id, nullptr), 1);
        db::Game game;
        toDbGame(record, game);
        game.installed = installed;
        game.update_time = static_cast<int64_t>(id);
        DbUtil::storage()->replace(game);
        return game;
    }

    void save(QWidget& widget, const QString& name)
    {
        widget.show();
        // The 300 ms wait lets the widget lay out and paint before it is grabbed.
        QTest::qWait(300);
        // For example, the name "tiles" under theme 2 becomes "<outDir>/tiles-dark.png".
        const QString file = QString("%1/%2-%3.png").arg(outDir, name, theme == 2 ? "dark" : "light");
        ASSERT_TRUE(widget.grab().save(file));
    }

    // The page filling the frame, shown and opened, its covers given time to come.
    static MyGameWidget* openMyGames(QDialog& frame)
    {
        // The page and layout belong to the frame, which the caller keeps on its stack. initIfNeed
        // runs only after the frame is shown and sized 1180×760.
        auto* page = new MyGameWidget(&frame);
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        frame.resize(1180, 760);
        frame.show();
        page->initIfNeed();
        QTest::qWait(1500);
        return page;
    }

    // Works for any tile with iconLabel(). It waits until the label holds a non-null pixmap, which
    // means its cover has arrived.
    template <class Tile>
    void waitForCover(Tile& tile)
    {
        EXPECT_TRUE(testsupport::waitFor([&] { return !tile.iconLabel()->currentPixmap().isNull(); }));
    }

    QString outDir;
    int theme = 1;
};

TEST_F(Screenshots, Tiles)
{
    // Dialogs carry the theme's window background, as the main window does.
    QDialog strip;
    // The tiles are placed by hand in a 740×310 strip: GameItem at the origin, NewItem below it at
    // y 230, WeekItem at x 290 and MyGameItem at x 460.
    auto* game = new GameItem(&strip);
    game->setTags({"FC", "Online"});
    game->setDbGame(libraryGame(1000001));
    auto* fresh = new NewItem(&strip);
    // The NewItem gets a game stored as not installed.
    fresh->setDbGame(libraryGame(1000002, false));
    fresh->setRating(4);
    fresh->move(0, 230);
    auto* week = new WeekItem(&strip);
    week->setDbGame(libraryGame(1000003));
    week->move(290, 0);
    auto* mine = new MyGameItem(&strip);
    mine->setTags({"GBA", "Local"});
    // This game comes from the fixture's storeGame rather than the service. Its icon is pointed at
    // a cover file under base.
    db::Game imported = storeGame(42, "A rather long name of an imported game", 2, 120);
    imported.icon = base + "/images/cover/1000004.png";
    mine->setDbGame(imported);
    mine->move(460, 0);
    strip.resize(740, 310);
    // Only the GameItem and MyGameItem covers are awaited before the strip is saved.
    waitForCover(*game);
    waitForCover(*mine);
    save(strip, "tiles");
}

TEST_F(Screenshots, ButtonStates)
{
    QDialog row;
    auto* layout = new QHBoxLayout(&row);
    db::Game game = storeGame(1000001, "Contra", 1);
    game.installed = false;
    DbUtil::storage()->replace(game);
    // Each status gets its own NewItem for the same game. Each tile's progress button is fed a
    // DownloadInfo that names that game by dbId, with item type GAME.
    for (const TaskStatus status : {IDLE, DOWNLOADING, PAUSE, UNZIPING, INSTALLING, FAILED}) {
        auto* tile = new NewItem(&row);
        tile->setDbGame(game);
        DownloadInfo info;
        info.id = 1;
        info.status = status;
        info.itemType = GAME;
        info.dbId = static_cast<int>(game.id);
        tile->progressButton()->onTaskStatusChanged(info);
        layout->addWidget(tile);
    }
    save(row, "buttons");
}

TEST_F(Screenshots, GameInfoDialog)
{
    apifox::Game record;
    // ASSERT, because the dialog is built from the record.
    ASSERT_EQ(OVHttp::getGameInfo(record, 1000005, nullptr), 1);
    GameInfoDialog dialog(record, window);
    // Waits until the carousel named "wigBanner" holds items, so the shot shows the game's
    // pictures.
    auto* strip = dialog.findChild<QtCarousel*>("wigBanner");
    EXPECT_TRUE(testsupport::waitFor([&] { return !strip->items().isEmpty(); }));
    save(dialog, "gameinfo");
}

// Two games whose files cannot be found: a catalogue game and an imported one.
TEST_F(Screenshots, MyGames)
{
    // The nine catalogue games are stored first. Game 1000003 is then fetched again and given a
    // file name, "game.nes", that it has no file for.
    for (uint64_t id = 1000001; id <= 1000009; ++id)
        libraryGame(id);
    db::Game unfound = libraryGame(1000003);
    unfound.filenames = {"game.nes"};
    DbUtil::storage()->replace(unfound);
    // Only game 42 gets a ROM written; game 43 is the imported game whose file cannot be found.
    writeRom(storeGame(42, "My own game 2", 2, 125));
    storeGame(43, "My own game 10", 2, 125);
    QDialog frame;
    openMyGames(frame);
    save(frame, "mygames");
}

TEST_F(Screenshots, LargeLibrary)
{
    // If ORVANE_SHOT_GAMES is set but is not a number, it yields 0 games.
    const int games = qEnvironmentVariableIsSet("ORVANE_SHOT_GAMES") ? qEnvironmentVariableIntValue("ORVANE_SHOT_GAMES")
                                                                     : 5000;
    {
        auto storage = DbUtil::storage();
        // All the replaces share one transaction, so thousands of rows commit at once.
        auto transaction = storage->transaction();
        for (int i = 1; i <= games; ++i) {
            db::Game game;
            // Every fifth game is imported, with id i, type 2 and emu_type 120, and has no icon.
            // The rest get id 1000000+i, type 1 and emu_type 125. Their covers cycle through 220
            // files: i=221 gives cover 1000002. Every seventh game gets the long name, so i=35 is
            // both imported and long.
            const bool imported = i % 5 == 0;
            game.id = imported ? static_cast<uint64_t>(i) : 1000000 + static_cast<uint64_t>(i);
            game.type = imported ? 2 : 1;
            game.emu_type = imported ? 120 : 125;
            game.name = (i % 7 == 0 ? "A rather long name of game number " : "Game ") + std::to_string(i);
            game.icon = imported ? std::string() : "/images/cover/" + std::to_string(1000001 + i % 220) + ".png";
            game.save_menu = (dir / "shared").string();
            game.filenames = {"game.nes"};
            game.update_time = i;
            game.installed = true;
            game.lang = 2;
            storage->replace(game);
        }
        transaction.commit();
    }
    // Every game points at this one shared folder and its single game.nes, so each game's file is
    // found.
    std::filesystem::create_directories(dir / "shared");
    std::ofstream(dir / "shared" / "game.nes") << "rom";
    QDialog frame;
    MyGameWidget* page = openMyGames(frame);
    save(frame, "mygames-large-top");
    auto* bar = page->findChild<QListWidget*>("lstMyGame")->verticalScrollBar();
    // Each scroll is followed by a 1500 ms wait so the covers now in view can arrive before the
    // grab.
    bar->setValue(bar->maximum() / 2);
    QTest::qWait(1500);
    save(frame, "mygames-large-middle");
    bar->setValue(bar->maximum());
    QTest::qWait(1500);
    save(frame, "mygames-large-end");
}

} // namespace
