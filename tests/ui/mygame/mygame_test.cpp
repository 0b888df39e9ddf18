// The my-games page: order, filters, removal, import, the first-show rename, the
// rebuild of the library from the game folders (against the demo service), and the
// tiles of a large library, built only for the rows near the view.

#include "game_page_fixture.h"

#include "../modal.h"
#include "../tab_walk.h"

#include "db/DbUtil.h"
#include "ui/common/SignalMgr.h"
#include "ui/gameitem/GameListItem.h"
#include "ui/gameitem/MyGameItem.h"
#include "ui/gameitem/QtFcLabel.h"
#include "ui/common/ProgressButton.h"
#include "ui/loading/LoadingWidget2.h"
#include "ui/mygame/MyGameWidget.h"
#include "utils/DownloadMgr.h"
#include "utils/EmuType.h"
#include "utils/FileRemoval.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"
#include "utils/OwnFiles.h"
#include "utils/web/OvHttp.h"
#include "support/wait.h"

#include "support/stall_meter.h"
#include "support/unfound_folders.h"
#include "support/wait.h"

#include <helmkit/strings.h>
#include <widgetkit/KeyboardFocus.h>
#include <widgetkit/QtToast.h>

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {



namespace fs = std::filesystem;
using gamepage::GamePageTest;

std::vector<std::string> names(const std::vector<db::Game>& games)
{
    std::vector<std::string> out;
    for (const auto& g : games)
        out.push_back(g.name);
    return out;
}

struct SortCase {
    const char* name;
    std::vector<std::string> input;
    bool byName;
    bool descending;
    std::vector<std::string> expected;
};

class LibraryOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(LibraryOrder, SortsAsTheUserAsked)
{
    const SortCase& c = GetParam();
    std::vector<db::Game> games;
    int64_t time = 100;
    for (const auto& n : c.input) {
        db::Game g;
        g.name = n;
        g.update_time = time++;
        games.push_back(g);
    }
    MyGameWidget::sortGames(games, c.byName, c.descending, 2);
    EXPECT_EQ(names(games), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, LibraryOrder,
    ::testing::Values(
        SortCase{"numbers_by_value", {"Game 10", "Game 2", "Game 1"}, true, false, {"Game 1", "Game 2", "Game 10"}},
        SortCase{"numbers_descending", {"Game 2", "Game 10", "Game 1"}, true, true, {"Game 10", "Game 2", "Game 1"}},
        SortCase{"punctuation_ignored", {"b-2", "a:3", "a1"}, true, false, {"a1", "a:3", "b-2"}},
        SortCase{"newest_first", {"old", "mid", "new"}, false, true, {"new", "mid", "old"}},
        SortCase{"oldest_first", {"old", "mid", "new"}, false, false, {"old", "mid", "new"}}),
    [](const auto& info) { return std::string(info.param.name); });

class MyGames : public GamePageTest {
protected:
    void SetUp() override
    {
        GamePageTest::SetUp();
        page = std::make_unique<MyGameWidget>(window);
        page->resize(window->size());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        page.reset();
        GamePageTest::TearDown();
    }

    QListWidget* list() const { return page->findChild<QListWidget*>("lstMyGame"); }

    // Shows the page for the first time and waits until its grid is built.
    void open()
    {
        page->initIfNeed();
        waitUntilBuilt();
    }

    // Waits until the grid shows the library as read last: the overlay is gone and the
    // scan button takes clicks again.
    void waitUntilBuilt()
    {
        ASSERT_TRUE(testsupport::waitFor([this] {
            return !window->findChild<LoadingWidget2*>() && child<QPushButton>("btnScan")->isEnabled();
        })) << "the grid was not built";
    }

    // The ids of the games shown, in grid order (their tiles may not be built yet).
    std::vector<uint64_t> shown() const
    {
        std::vector<uint64_t> ids;
        for (int row = 0; row < list()->count(); ++row) {
            auto* item = static_cast<GameListItem*>(list()->item(row));
            if (!item->isHidden())
                ids.push_back(item->game.id);
        }
        return ids;
    }

    // The tile of a row; null while it is not built.
    MyGameItem* tileAt(int row) const
    {
        return qobject_cast<MyGameItem*>(list()->itemWidget(list()->item(row)));
    }
    uint64_t gameAt(int row) const { return static_cast<GameListItem*>(list()->item(row))->game.id; }

    template <class T>
    T* child(const char* name) const
    {
        return page->findChild<T*>(name);
    }

    // Clicks "游戏资源扫描" and waits until the rebuild has ended and the button
    // takes clicks again.
    void rescan()
    {
        auto* scan = child<QPushButton>("btnScan");
        scan->click();
        ASSERT_TRUE(testsupport::waitFor([scan] { return scan->isEnabled(); })) << "the rescan did not end";
    }

    // Answers the question a rescan asks on the way with that button, once it is up;
    // its text goes to `asked`.
    static void answerWhenAsked(QMessageBox::StandardButton button, QString* asked)
    {
        onModal([button, asked](QWidget* modal) {
            auto* box = modal->findChild<QMessageBox*>();
            if (!box) {
                ADD_FAILURE() << modal->metaObject()->className() << " came instead of the question";
                modal->close();
                return;
            }
            *asked = box->text();
            box->button(button)->click();
        });
    }

    std::unique_ptr<MyGameWidget> page;
};

TEST_F(MyGames, OrderButtonsToggleTheirOwnDirection)
{
    storeGame(1000001, "Game 10", 1, 125, 300);
    storeGame(1000002, "Game 2", 1, 125, 100);
    storeGame(3, "Game 1", 2, 125, 200);
    open();
    EXPECT_EQ(shown(), (std::vector<uint64_t>{1000001, 3, 1000002})) << "newest first";

    auto* byName = child<QPushButton>("btnOrderByName");
    auto* byTime = child<QPushButton>("btnOrderByTime");
    byName->click();
    waitUntilBuilt();
    EXPECT_EQ(shown(), (std::vector<uint64_t>{1000001, 1000002, 3})) << "names descending";
    byName->click();
    waitUntilBuilt();
    EXPECT_EQ(shown(), (std::vector<uint64_t>{3, 1000002, 1000001})) << "names ascending";
    byTime->click();
    waitUntilBuilt();
    EXPECT_EQ(shown(), (std::vector<uint64_t>{1000001, 3, 1000002})) << "time keeps its direction";
}

// Tab goes through the filter row, then each tile (a catalogue game's cover, which opens
// its information, and its buttons) and the import button; each stop shows where it is.
TEST_F(MyGames, EveryTabStopIsSeen)
{
    storeGame(1000001, "Net", 1, 125);
    storeGame(3, "Mine", 2, 120);
    // The rows are read on the pool: the walk starts once they are shown.
    open();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::vector<tabwalk::Stop> stops = tabwalk::expectEveryStopSeen(window);
    const auto covers = std::count_if(stops.begin(), stops.end(),
                                      [](const tabwalk::Stop& stop) { return stop.name.startsWith("QtFcLabel"); });
    EXPECT_EQ(covers, 1) << "only the catalogue game's cover opens information";
}

// Among the local games Tab reaches the import button too, and it shows the theme's
// ring, whose sides run down the button's edges (its text stays where it is).
TEST_F(MyGames, TheImportButtonShowsTheFocusRing)
{
    storeGame(3, "Mine", 2, 120);
    open();
    child<QToolButton>("btnLocal")->click();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::vector<tabwalk::Stop> stops = tabwalk::walk(window);
    const auto import = std::find_if(stops.begin(), stops.end(), [](const tabwalk::Stop& stop) {
        return stop.name == "QPushButton importButton";
    });
    ASSERT_NE(import, stops.end()) << "Tab never reached the import button";
    QWidget* button = import->widget;
    const auto shown = [button] {
        QApplication::processEvents();
        return button->grab().toImage();
    };
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(keyboardfocus::hasKeyboardFocus(button));
    const QImage with = shown();
    button->clearFocus();
    const QImage without = shown();
    ASSERT_EQ(with.size(), without.size());
    int ringSides = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x : {1, with.width() - 2}) {
            const QColor a = with.pixelColor(x, y);
            const QColor b = without.pixelColor(x, y);
            ringSides += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                   std::abs(a.blue() - b.blue())}) >= 96;
        }
    }
    // The button's box stands between its margins of 16 above and below.
    EXPECT_GE(ringSides, 2 * (with.height() - 2 * 16 - 4)) << "no ring down the sides of the button";
}

// The import button, shown with the imported games, sits below the grid: every control
// of every tile, those of the last row with the grid scrolled to its end included,
// lies whole in sight, covered by nothing.
TEST_F(MyGames, TheImportButtonCoversNoTile)
{
    for (uint64_t id = 1; id <= 25; ++id)
        storeGame(id, "Game " + std::to_string(id), 2, FC, static_cast<int64_t>(id));
    open();
    child<QToolButton>("btnLocal")->click();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const std::vector<tabwalk::Stop> stops = tabwalk::expectEveryStopSeen(window);
    const auto removals = std::count_if(stops.begin(), stops.end(), [](const tabwalk::Stop& stop) {
        return stop.name.endsWith(QStringLiteral("btnRemove"));
    });
    EXPECT_EQ(removals, 25) << "Tab did not reach every tile";
    EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [](const tabwalk::Stop& stop) {
        return stop.name.endsWith(QStringLiteral("importButton"));
    })) << "Tab did not reach the import button";
}

TEST_F(MyGames, TilesCarryPlatformAndKindTags)
{
    storeGame(1000001, "Net", 1, 125);
    storeGame(3, "Mine", 2, 120);
    open();
    std::map<uint64_t, QStringList> tags;
    for (auto* tile : list()->findChildren<MyGameItem*>())
        tags[tile->dbGame()->id] = tile->iconLabel()->tagList();
    EXPECT_EQ(tags[1000001], (QStringList{"FC", "网络"}));
    EXPECT_EQ(tags[3], (QStringList{"GBA", "本地"}));
}

struct FilterCase {
    const char* name;
    const char* kindButton;
    int platform; // EmuType, 0 for every platform
    const char* keyword;
    std::vector<uint64_t> expected;
    bool importVisible;
};

class LibraryFilter : public MyGames, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(LibraryFilter, HidesWhatDoesNotMatch)
{
    const FilterCase& c = GetParam();
    storeGame(1000001, "Super Contra", 1, FC, 300);
    storeGame(1000002, "contra force", 1, GBA, 200);
    storeGame(3, "My Contra hack", 2, FC, 100);
    open();

    child<QToolButton>(c.kindButton)->click();
    auto* platforms = child<QComboBox>("cbEmulator");
    platforms->setCurrentIndex(platforms->findData(c.platform));
    child<QLineEdit>("edtSearch")->setText(QString::fromUtf8(c.keyword));

    EXPECT_EQ(shown(), c.expected);
    EXPECT_EQ(page->findChild<QPushButton*>("importButton")->isVisibleTo(page.get()), c.importVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, LibraryFilter,
    ::testing::Values(FilterCase{"everything", "btnAll", 0, "", {1000001, 1000002, 3}, false},
                      FilterCase{"catalogue_games", "btnInet", 0, "", {1000001, 1000002}, false},
                      FilterCase{"imported_games", "btnLocal", 0, "", {3}, true},
                      FilterCase{"platform", "btnAll", FC, "", {1000001, 3}, false},
                      FilterCase{"keyword_is_case_sensitive", "btnAll", 0, "Contra", {1000001, 3}, false},
                      FilterCase{"all_three", "btnInet", FC, "Contra", {1000001}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MyGames, RemovedGameLeavesTheGrid)
{
    storeGame(1000001, "A", 1);
    storeGame(3, "B", 2);
    open();
    emit OvUtil::signalMgr->gameRemoved(3);
    EXPECT_EQ(shown(), std::vector<uint64_t>{1000001});
}

TEST_F(MyGames, TileRemovedFromItsOwnButtonLeavesTheGrid)
{
    storeGame(1000001, "A", 1);
    db::Game doomed = storeGame(3, "B", 2);
    ASSERT_TRUE(OwnFiles::claimFolder(doomed));
    writeRom(doomed);
    DbUtil::storage()->replace(doomed);
    open();
    MyGameItem* tile = nullptr;
    for (auto* t : list()->findChildren<MyGameItem*>())
        if (t->dbGame()->id == 3)
            tile = t;
    ASSERT_NE(tile, nullptr);
    onModal([](QWidget* modal) { modal->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click(); });
    tile->findChild<QToolButton*>("btnRemove")->click();
    FileRemoval::waitUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(), std::vector<uint64_t>{1000001});
    EXPECT_FALSE(fs::exists(doomed.save_menu));
    EXPECT_FALSE(rowExists(3));
}

struct RemovalToastCase {
    const char* name;
    // The game's folder below the test folder; empty: the game's own folder below RomPath.
    const char* folder;
    // The library records that the program made the folder.
    bool made;
    bool filesKept;
    const char* told; // a part of the one toast's text
};

class RemovalFromThePage : public MyGames, public ::testing::WithParamInterface<RemovalToastCase> {};

// The removal says what became of the game in one toast: success only when its files
// went with its row, otherwise which files stayed.
TEST_P(RemovalFromThePage, TellsTheOutcomeInOneToast)
{
    const RemovalToastCase& c = GetParam();
    db::Game game = storeGame(3, "B", 2);
    if (*c.folder) {
        game.save_menu = gamepage::utf8(dir / c.folder);
        DbUtil::storage()->replace(game);
    }
    if (c.made) {
        ASSERT_TRUE(OwnFiles::claimFolder(game));
        DbUtil::storage()->replace(game);
    }
    writeRom(game);
    open();
    MyGameItem* tile = list()->findChildren<MyGameItem*>().front();
    onModal([](QWidget* modal) { modal->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click(); });
    tile->findChild<QToolButton*>("btnRemove")->click();

    QStringList toasts;
    testsupport::waitFor([&] {
        toasts.clear();
        for (const QtToast* toast : window->findChildren<QtToast*>())
            toasts << toast->text();
        return false;
    }, std::chrono::milliseconds(300));
    EXPECT_EQ(toasts.size(), 1) << toasts.join(" | ").toStdString();
    EXPECT_TRUE(toasts.join(" | ").contains(QString::fromUtf8(c.told))) << toasts.join(" | ").toStdString();
    EXPECT_EQ(fs::exists(fs::path(game.save_menu) / "game.nes"), c.filesKept);
    EXPECT_TRUE(shown().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Folders, RemovalFromThePage,
    ::testing::Values(RemovalToastCase{"own_folder", "", true, false, "删除成功"},
                      RemovalToastCase{"made_outside_the_download_folder", "elsewhere/LocalGame/FC/3", true, false,
                                       "删除成功"},
                      RemovalToastCase{"not_made_by_the_program", "", false, true, "已保留"}),
    [](const auto& info) { return std::string(info.param.name); });

// A download finishes while a tile's question is up: the page rebuilds its grid and
// the tile goes (hidden at once, deleted in a later turn of the event loop); then the
// user confirms, before or after that deletion. The new name reaches the game and
// the tile built for it since; a removal, which deletes files, is not carried out,
// and the user is told so.
enum class TileDialog { Removal, Rename };
enum class Answered { BeforeTheOldTileIsDeleted, AfterTheOldTileIsDeleted };

struct RebuildCase {
    const char* name;
    TileDialog dialog;
    Answered answered;
};

class GridRebuiltWhileATileAsks : public MyGames, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(GridRebuiltWhileATileAsks, RenamesTheGameOrSaysItDidNotRemoveIt)
{
    const RebuildCase& c = GetParam();
    const db::Game game = storeGame(3, "B", 2);
    writeRom(game);
    open();
    QPointer<MyGameItem> tile = list()->findChildren<MyGameItem*>().front();
    onModal([this, &c, tile](QWidget* modal) {
        const auto confirm = [&c, modal] {
            if (c.dialog == TileDialog::Rename) {
                modal->findChild<QLineEdit*>()->setText("Renamed");
                modal->findChild<QPushButton*>("btnOk")->click();
            } else {
                modal->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click();
            }
        };
        // The grid is rebuilt once the library has been read.
        emit OvUtil::downloadMgr->dbGameFinished(1);
        if (c.answered == Answered::BeforeTheOldTileIsDeleted) {
            QObject::connect(list()->model(), &QAbstractItemModel::modelReset, modal, [tile, confirm] {
                ASSERT_TRUE(tile) << "the old tile is deleted later, not at once";
                confirm();
            }, Qt::SingleShotConnection);
        } else {
            QObject::connect(tile, &QObject::destroyed, modal, confirm, Qt::QueuedConnection);
        }
    });
    const char* button = c.dialog == TileDialog::Rename ? "btnRename" : "btnRemove";
    tile->findChild<QToolButton*>(button)->click();
    EXPECT_FALSE(QApplication::activeModalWidget()) << "the question is still up";
    EXPECT_TRUE(fs::exists(game.save_menu));
    EXPECT_EQ(shown(), std::vector<uint64_t>{3});
    ASSERT_TRUE(rowExists(3));
    if (c.dialog == TileDialog::Removal) {
        EXPECT_EQ(DbUtil::storage()->get_pointer<db::Game>(3)->name, "B");
        EXPECT_NE(log().find("W | 游戏列表在确认期间已刷新，【B】未删除，请重新操作"), std::string::npos) << log();
        return;
    }
    EXPECT_EQ(DbUtil::storage()->get_pointer<db::Game>(3)->name, "Renamed");
    EXPECT_EQ(static_cast<GameListItem*>(list()->item(0))->game.name, "Renamed");
    ASSERT_TRUE(testsupport::waitFor([&] { return tileAt(0) != nullptr && tileAt(0) != tile; }));
    EXPECT_EQ(tileAt(0)->dbGame()->name, "Renamed");
    EXPECT_EQ(tileAt(0)->findChild<QLabel*>("lblName")->toolTip(), "Renamed");
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, GridRebuiltWhileATileAsks,
    ::testing::Values(RebuildCase{"removal_answered_at_once", TileDialog::Removal, Answered::BeforeTheOldTileIsDeleted},
                      RebuildCase{"removal_answered_later", TileDialog::Removal, Answered::AfterTheOldTileIsDeleted},
                      RebuildCase{"rename_answered_at_once", TileDialog::Rename, Answered::BeforeTheOldTileIsDeleted},
                      RebuildCase{"rename_answered_later", TileDialog::Rename, Answered::AfterTheOldTileIsDeleted}),
    [](const auto& info) { return std::string(info.param.name); });

// A game removed or renamed while the grid's rows are on their way, read before the
// change: the rebuilt grid shows the change.
TEST_F(MyGames, ChangesToldWhileTheGridIsRebuiltReachIt)
{
    storeGame(1000001, "A", 1, FC, 300);
    storeGame(3, "B", 2, FC, 200);
    storeGame(4, "C", 2, FC, 100);
    open();
    child<QPushButton>("btnOrderByTime")->click();
    // The library still holds both rows as they were.
    emit OvUtil::signalMgr->gameRemoved(3);
    emit OvUtil::signalMgr->gameRenamed(4, "D");
    waitUntilBuilt();
    EXPECT_EQ(shown(), (std::vector<uint64_t>{4, 1000001})) << "oldest first after the second click";
    EXPECT_EQ(static_cast<GameListItem*>(list()->item(0))->game.name, "D");
}

// A library that cannot be read leaves the grid as it was; the cause is told as every
// failure of the library is.
TEST_F(MyGames, LibraryThatCannotBeReadKeepsTheGrid)
{
    storeGame(3, "B", 2);
    open();
    DbUtil::storage()->connection().execute("ALTER TABLE Game RENAME TO GameElsewhere");
    child<QPushButton>("btnOrderByName")->click();
    waitUntilBuilt();
    EXPECT_EQ(shown(), std::vector<uint64_t>{3});
    EXPECT_NE(log().find("E | library database failed"), std::string::npos) << log();
}

TEST_F(MyGames, FinishedDownloadReloadsTheGrid)
{
    open();
    storeGame(1000001, "A", 1);
    emit OvUtil::downloadMgr->dbGameFinished(1000001);
    EXPECT_TRUE(testsupport::waitFor([this] { return shown() == std::vector<uint64_t>{1000001}; }));
}

TEST_F(MyGames, ImportsTheChosenFilesForThePlatform)
{
    open();
    const fs::path rom = dir / "picked" / "hero.nes";
    fs::create_directories(rom.parent_path());
    std::ofstream(rom) << "nes";

    onModal([&](QWidget* platformDialog) {
        auto* platforms = platformDialog->findChild<QListWidget*>();
        platforms->setCurrentRow(platforms->row(platforms->findItems("FC", Qt::MatchExactly).front()));
        onModal([&](QWidget* fileDialog) {
            auto* files = qobject_cast<QFileDialog*>(fileDialog);
            ASSERT_NE(files, nullptr);
            files->selectFile(QString::fromStdString(rom.string()));
            QMetaObject::invokeMethod(files, "accept");
        });
        platformDialog->findChild<QPushButton*>("btnOk")->click();
    });
    child<QToolButton>("btnLocal")->click();
    page->findChild<QPushButton*>("importButton")->click();
    waitUntilBuilt();

    std::vector<db::Game> games;
    ASSERT_TRUE(DbUtil::getAll<db::Game>(games));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].type, 2);
    EXPECT_EQ(games[0].emu_type, FC);
    EXPECT_EQ(games[0].filenames, std::vector<std::string>{"hero.nes"});
    EXPECT_EQ(shown(), std::vector<uint64_t>{games[0].id});
}

// ---- against the demo service ------------------------------------------------------

class MyGamesOnline : public MyGames {
protected:
    void SetUp() override
    {
        MyGames::SetUp();
        startDemoService();
    }

    // A catalogue game's folder under RomPath with one ROM file of its platform.
    db::Game catalogueFolder(uint64_t id)
    {
        apifox::Game record;
        EXPECT_EQ(OVHttp::getGameInfo(record, id, nullptr), 1);
        const int type = std::stoi(record.emulatorid);
        const fs::path folder = romPath() / std::string(emuTypeName(type)) / std::to_string(id);
        fs::create_directories(folder);
        const std::string extension = helmkit::wideToUtf8(GameUtil::getRomExtensions(type).front());
        std::ofstream(folder / ("rom." + extension)) << "rom";
        db::Game game;
        game.id = id;
        game.name = record.gamename;
        game.emu_type = type;
        game.save_menu = gamepage::utf8(folder);
        return game;
    }
};

TEST_F(MyGamesOnline, FirstShowRenamesOnlyTheName)
{
    config->Lang = 2;
    db::Game stored = storeGame(1000001, "旧名字", 1, FC);
    stored.save_menu = gamepage::utf8(dir / "elsewhere" / "1000001");
    stored.icon = "/my/icon.png";
    writeRom(stored);
    DbUtil::storage()->replace(stored);
    db::Game unknown = storeGame(1999999, "未知", 1, FC);
    writeRom(unknown);

    open();

    auto renamed = DbUtil::storage()->get_pointer<db::Game>(1000001);
    ASSERT_NE(renamed, nullptr);
    EXPECT_NE(renamed->name, "旧名字");
    EXPECT_EQ(renamed->lang, 2);
    EXPECT_EQ(renamed->save_menu, stored.save_menu);
    EXPECT_EQ(renamed->icon, stored.icon);
    EXPECT_EQ(renamed->emu_type, FC);
    auto kept = DbUtil::storage()->get_pointer<db::Game>(1999999);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(*kept, unknown);
}

TEST_F(MyGamesOnline, RescanRebuildsFromTheFoldersWithoutLosingRows)
{
    // A catalogue folder the library does not know yet.
    const db::Game fresh = catalogueFolder(1000001);
    // A known game whose stored name is in the current language: kept without asking.
    db::Game current = catalogueFolder(1000002);
    current.name = "留着";
    current.type = 1;
    current.lang = 1;
    current.filenames = {"rom"};
    DbUtil::storage()->replace(current);
    // A known game the service cannot describe: its row stays.
    db::Game unanswered = storeGame(1999999, "服务不认识", 1, FC);
    unanswered.lang = 2;
    DbUtil::storage()->replace(unanswered);
    writeRom(unanswered);
    // A game still downloading, without files yet.
    db::Game downloading = storeGame(1000003, "下载中", 1, FC);
    downloading.installed = false;
    DbUtil::storage()->replace(downloading);
    db::DownloadTask task;
    task.id = 1;
    task.status = PAUSE;
    task.item_type = GAME;
    task.tid = 1000003;
    DbUtil::storage()->replace(task);
    // A game whose folder cannot be found (it stays, shown as missing its files), a
    // catalogue folder with a local id, and a local folder without a number.
    const db::Game unfound = storeGame(1000004, "没了", 1, FC);
    fs::create_directories(romPath() / "FC" / "42");
    std::ofstream(romPath() / "FC" / "42" / "a.nes") << "x";
    fs::create_directories(romPath() / "LocalGame" / "FC" / "abc");
    std::ofstream(romPath() / "LocalGame" / "FC" / "abc" / "mine.nes") << "x";

    rescan();

    std::vector<db::Game> rows;
    DbUtil::getAll<db::Game>(rows);
    std::map<uint64_t, db::Game> byId;
    for (const auto& r : rows)
        byId[r.id] = r;
    ASSERT_TRUE(byId.count(1000001));
    EXPECT_EQ(byId[1000001].name, fresh.name);
    EXPECT_TRUE(byId[1000001].installed);
    EXPECT_FALSE(byId[1000001].filenames.empty());
    EXPECT_EQ(byId[1000002].name, "留着");
    ASSERT_TRUE(byId.count(1999999)) << "a failed request keeps the row";
    EXPECT_EQ(byId[1999999].name, "服务不认识");
    ASSERT_TRUE(byId.count(1000003)) << "a download in progress keeps its row";
    EXPECT_FALSE(byId[1000003].installed);
    ASSERT_TRUE(byId.count(1000004)) << "a game whose files cannot be found left the library";
    EXPECT_EQ(byId[1000004], unfound);
    EXPECT_FALSE(byId.count(42));
    const auto local = std::find_if(rows.begin(), rows.end(), [](const db::Game& g) { return g.type == 2; });
    ASSERT_NE(local, rows.end());
    EXPECT_EQ(local->filenames, std::vector<std::string>{"mine.nes"});
    EXPECT_EQ(rows.size(), 6u);
}

// A game whose download has not finished is never made installed by a rescan,
// whichever witness tells it: its latest download row (a failed one too, which must
// stay retryable) or what the download left in its folder (a partial file, an
// archive not yet unpacked beside what its unpack wrote so far).
struct UnfinishedCase {
    const char* name;
    uint64_t id;                    // 1000001 a PS game, 1000016 a PS2 game (both unpacked), 1000007 an FC game
    std::vector<std::string> files; // in the game's folder
    int downloadStatus;             // of its download row; -1 for none
    bool currentName;               // the row's name is in the interface language (no request)
    bool installedAfter;
};

class RescanOfADownload : public MyGamesOnline, public ::testing::WithParamInterface<UnfinishedCase> {};

TEST_P(RescanOfADownload, InstallsOnlyAFinishedOne)
{
    const UnfinishedCase& c = GetParam();
    apifox::Game record;
    ASSERT_EQ(OVHttp::getGameInfo(record, c.id, nullptr), 1);
    const int platform = std::stoi(record.emulatorid);
    const fs::path folder = romPath() / std::string(emuTypeName(platform)) / std::to_string(c.id);
    fs::create_directories(folder);
    for (const std::string& file : c.files)
        std::ofstream(folder / file) << "part";
    db::Game got;
    got.id = c.id;
    got.name = record.gamename;
    got.type = 1;
    got.emu_type = platform;
    got.save_menu = gamepage::utf8(folder);
    got.installed = false;
    got.lang = c.currentName ? config->Lang : 3 - config->Lang;
    DbUtil::storage()->replace(got);
    db::DownloadTask task;
    task.id = 4;
    task.status = c.downloadStatus;
    task.item_type = GAME;
    task.tid = static_cast<int>(c.id);
    task.file_name = std::to_wstring(c.id) + L".zip";
    if (c.downloadStatus >= 0)
        DbUtil::storage()->replace(task);

    rescan();

    const auto row = DbUtil::storage()->get_pointer<db::Game>(c.id);
    ASSERT_NE(row, nullptr) << "the game left the library";
    EXPECT_EQ(row->installed, c.installedAfter);
    EXPECT_EQ(shown().size(), c.installedAfter ? 1u : 0u);
    if (c.downloadStatus >= 0) {
        const auto stored = DbUtil::storage()->get_pointer<db::DownloadTask>(4);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(*stored, task) << "the download row changed";
    }
    for (const std::string& file : c.files)
        EXPECT_TRUE(fs::exists(folder / file)) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Downloads, RescanOfADownload,
    ::testing::Values(
        UnfinishedCase{"failed_with_a_partial_file", 1000007, {"1000007.zip.cache"}, FAILED, true, false},
        UnfinishedCase{"failed_named_in_another_language", 1000007, {"1000007.zip.cache"}, FAILED, false, false},
        UnfinishedCase{"partial_file_without_a_download_row", 1000007, {"1000007.zip.cache"}, -1, true, false},
        UnfinishedCase{"unpack_failed_beside_its_archive", 1000001, {"1000001.zip", "game.cue", "game.bin"}, FAILED,
                       false, false},
        UnfinishedCase{"unpack_cut_off_without_a_download_row", 1000001, {"1000001.zip", "game.cue", "game.bin"},
                       -1, true, false},
        UnfinishedCase{"split_archive_not_yet_unpacked", 1000016, {"1000016.zip.001", "1000016.zip.002", "game.iso"},
                       -1, true, false},
        UnfinishedCase{"unpack_cut_off_in_its_temporary_files", 1000001,
                       {"game.cue", "game.bin", ".orvane-unpack-x7Yq2b"}, -1, true, false},
        UnfinishedCase{"finished", 1000007, {"1000007.zip"}, FINISHED, true, true},
        UnfinishedCase{"finished_and_unpacked", 1000001, {"game.cue", "game.bin"}, FINISHED, false, true},
        // A game's own files that merely look like what a download leaves.
        UnfinishedCase{"finished_with_its_own_cache_file", 1000007, {"1000007.zip", "shaders.cache"}, FINISHED, true,
                       true},
        UnfinishedCase{"finished_and_unpacked_with_archive_entries", 1000001,
                       {"game.cue", "game.bin", "shader.cache", "movies.zip.001", "movies.zip.002"}, FINISHED, false,
                       true},
        UnfinishedCase{"own_look_alikes_without_a_download_row", 1000001,
                       {"game.cue", "game.bin", "shader.cache", "movies.zip.001"}, -1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// After the download folder moved, the installed games whose files are still on disk
// outside it would leave the library: the rescan asks first, and Cancel keeps them.
TEST_F(MyGames, RescanAsksBeforeGamesWithFilesOnDiskLeave)
{
    for (uint64_t id : {1, 2, 3})
        writeRom(storeGame(id, "here " + std::to_string(id), 2, FC));
    for (uint64_t id : {4, 5, 6, 7}) {
        db::Game moved = storeGame(id, "moved " + std::to_string(id), 2, FC);
        moved.save_menu = gamepage::utf8(dir / "old-download-folder" / "LocalGame" / "FC" / std::to_string(id));
        DbUtil::storage()->replace(moved);
        writeRom(moved);
    }
    // Outside too, but its files cannot be found: it stays, whatever the answer.
    db::Game gone = storeGame(8, "gone", 2, FC);
    gone.save_menu = gamepage::utf8(dir / "old-download-folder" / "LocalGame" / "FC" / "8");
    DbUtil::storage()->replace(gone);
    open();
    ASSERT_EQ(shown().size(), 8u);

    QString asked;
    answerWhenAsked(QMessageBox::Cancel, &asked);
    rescan();
    EXPECT_TRUE(asked.contains(QString::fromUtf8("有 4 个游戏"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QString::fromStdWString(config->RomPath))) << asked.toStdString();
    std::vector<db::Game> rows;
    DbUtil::getAll(rows);
    EXPECT_EQ(rows.size(), 8u) << "Cancel changed the library";
    EXPECT_EQ(shown().size(), 8u);

    asked.clear();
    answerWhenAsked(QMessageBox::Ok, &asked);
    rescan();
    EXPECT_FALSE(asked.isEmpty());
    std::vector<uint64_t> left = shown();
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<uint64_t>{1, 2, 3, 8}));
    EXPECT_TRUE(fs::exists(dir / "old-download-folder" / "LocalGame" / "FC" / "4" / "game.nes"));
}

// The rows of one rescan, imports included, are written together or not at all.
TEST_F(MyGames, RescanWritesItsRowsTogetherOrNotAtAll)
{
    writeRom(storeGame(1, "kept", 2, FC));
    // A rescan drops a game that is not installed and has no download.
    db::Game dropped = storeGame(1000004, "not installed", 1, FC);
    dropped.installed = false;
    DbUtil::storage()->replace(dropped);
    const fs::path unnumbered = romPath() / "LocalGame" / "FC" / "mine";
    fs::create_directories(unnumbered);
    std::ofstream(unnumbered / "mine.nes") << "x";
    DbUtil::storage()->connection().execute(
        "CREATE TRIGGER refuse_the_import BEFORE INSERT ON Game WHEN NEW.name = 'mine' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");

    rescan();

    EXPECT_TRUE(rowExists(1));
    EXPECT_TRUE(rowExists(1000004)) << "the rows before the import were written without it";
    EXPECT_FALSE(rowExists(2));
}

// A file whose name is not UTF-8 (copied from an old disc, say) cannot be named in
// the library: the rescan leaves that file out and rebuilds the rest.
TEST_F(MyGames, RescanLeavesOutFileNamesThatAreNotUtf8)
{
    writeRom(storeGame(1, "kept", 2, FC));
    // A known game whose file list the rescan fills from its folder.
    db::Game listed = storeGame(2, "listed", 2, FC);
    listed.filenames.clear();
    DbUtil::storage()->replace(listed);
    writeRom(listed, "ok.nes");
    writeRom(listed, "caf\xe9.nes");

    rescan();

    EXPECT_TRUE(rowExists(1)) << "the rescan did not write the library";
    db::Game game;
    ASSERT_TRUE(DbUtil::getById<db::Game>(2, game)) << "the game with the odd file name was dropped";
    EXPECT_EQ(game.filenames, std::vector<std::string>{"ok.nes"});
}

// The files of the library's games cannot be found at one level of folders
// (testsupport::Unfound: the mount points of disks that are not mounted, links to
// disks gone, a folder the user may not search, a network share whose server went
// away). A rescan keeps every game as it is, the name the user gave an imported one
// included; their tiles say that the files are missing, and say it no more once the
// files are back and the page is shown again.
struct RescanUnfoundLevel {
    const char* name;
    std::vector<const char*> folders; // below the download folder
};

class RescanOfUnfoundFiles
    : public MyGames,
      public ::testing::WithParamInterface<std::tuple<RescanUnfoundLevel, testsupport::Unfound>> {
protected:
    // The notices of the tiles built, in grid order.
    std::vector<QString> notices() const
    {
        std::vector<QString> shownNotices;
        for (int row = 0; row < list()->count(); ++row) {
            if (MyGameItem* tile = tileAt(row))
                shownNotices.push_back(tile->iconLabel()->notice());
        }
        return shownNotices;
    }
};

TEST_P(RescanOfUnfoundFiles, KeepsTheGamesAndTheirTilesSayTheFilesAreMissing)
{
    const auto& [level, how] = GetParam();
    const db::Game catalogue = storeGame(1000002, "网络游戏", 1, FC, 2);
    writeRom(catalogue);
    const db::Game imported = storeGame(2, "我改的名字", 2, FC, 1);
    writeRom(imported);
    open();
    const std::vector<QString> whole{QString(), QString()};
    ASSERT_TRUE(testsupport::waitFor([&] { return notices() == whole; }));

    std::vector<fs::path> folders;
    for (const char* folder : level.folders)
        folders.push_back(romPath() / folder);
    testsupport::UnfoundFolders unfound(folders, how);
    rescan();

    for (const db::Game& game : {catalogue, imported}) {
        const auto row = DbUtil::storage()->get_pointer<db::Game>(game.id);
        ASSERT_NE(row, nullptr) << game.name;
        EXPECT_EQ(*row, game);
    }
    EXPECT_EQ(shown(), (std::vector<uint64_t>{1000002, 2}));
    // The games below the folders out of reach (LocalGame holds only the imported one).
    const auto noticeFor = [&folders](const db::Game& game) {
        for (const fs::path& folder : folders) {
            if (!fs::path(game.save_menu).lexically_relative(folder).string().starts_with(".."))
                return QString::fromUtf8("找不到游戏文件");
        }
        return QString();
    };
    const std::vector<QString> missing{noticeFor(catalogue), noticeFor(imported)};
    EXPECT_TRUE(testsupport::waitFor([&] { return notices() == missing; }))
        << notices().front().toStdString() << " | " << notices().back().toStdString();
    EXPECT_TRUE(tileAt(1)->iconLabel()->toolTip().contains(QString::fromStdString(imported.save_menu)));

    unfound.comeBack();
    page->initIfNeed();
    EXPECT_TRUE(testsupport::waitFor([&] { return notices() == whole; }));
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RescanOfUnfoundFiles,
    ::testing::Combine(::testing::Values(RescanUnfoundLevel{"DownloadFolder", {""}},
                                         RescanUnfoundLevel{"LocalGame", {"LocalGame"}},
                                         RescanUnfoundLevel{"PlatformFolders", {"FC", "LocalGame/FC"}},
                                         RescanUnfoundLevel{"GameFolders", {"FC/1000002", "LocalGame/FC/2"}}),
                       ::testing::ValuesIn(testsupport::everyUnfound())),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + testsupport::nameOf(std::get<1>(info.param));
    });

// The folders are looked at, the games imported and the library written off the
// GUI thread: while a large library is rebuilt the window keeps handling its
// events, held up at most by showing the rebuilt list, a small part of the whole
// rescan (the reference) and never long.
TEST_F(MyGames, RescanKeepsTheWindowAnswering)
{
    constexpr int kGamesPerPlatform = 150;
    const int platforms[] = {FC, GBA, SFC, MD};
    for (const int platform : platforms) {
        const fs::path local = romPath() / "LocalGame" / std::string(emuTypeName(platform));
        const std::string rom = "游戏 rom." + helmkit::wideToUtf8(GameUtil::getRomExtensions(platform).front());
        for (int i = 0; i < kGamesPerPlatform; ++i) {
            const fs::path folder = local / ("我的 游戏 " + std::to_string(i));
            fs::create_directories(folder);
            std::ofstream(folder / rom) << "rom";
            for (const char* extra : {"说明 1.txt", "cover art.png", "存档 a.sav", "notes.txt"})
                std::ofstream(folder / extra) << "x";
        }
    }
    const testsupport::StallMeter stalls;
    const auto start = std::chrono::steady_clock::now();

    rescan();

    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "rescan of " << std::size(platforms) * kGamesPerPlatform << " imported games: " << whole.count()
              << " ms, longest GUI stall " << stalls.longest().count() << " ms\n";
    EXPECT_LT(stalls.longest() * 2, whole) << "the window stalled for most of the rescan";
    EXPECT_LE(stalls.longest(), testsupport::stallAllowance(std::chrono::milliseconds(250)));
    std::vector<db::Game> rows;
    DbUtil::getAll(rows);
    EXPECT_EQ(rows.size(), std::size(platforms) * kGamesPerPlatform);
}

// The library is read, and the grid's rows made and ordered, off the GUI thread: a
// library of tens of thousands of games holds the window, as the page first shows
// and as its order changes, no longer than a small one does, give or take the noise
// of a loaded machine, and neither holds it long.
TEST_F(MyGames, ALargeLibraryOpensAndReordersWithoutStallingTheWindow)
{
    uint64_t stored = 0;
    const auto measure = [&](uint64_t games) {
        {
            auto storage = DbUtil::storage();
            auto transaction = storage->transaction();
            for (; stored < games; ++stored) {
                db::Game game;
                game.id = stored + 1;
                game.name = "游戏 " + std::to_string(game.id);
                game.type = 2;
                game.emu_type = FC;
                game.update_time = static_cast<int64_t>(game.id);
                game.installed = true;
                game.filenames = {"game.nes"};
                game.save_menu = gamepage::utf8(romPath() / "LocalGame" / "FC" / std::to_string(game.id));
                storage->replace(game);
            }
            transaction.commit();
        }
        page = std::make_unique<MyGameWidget>(window);
        page->resize(window->size());
        page->show();
        auto* scan = child<QPushButton>("btnScan");
        // Waits handling events all along: waitFor's growing pauses would count as
        // stalls of the longer wait.
        const auto built = [&] {
            return QTest::qWaitFor([&] { return !window->findChild<LoadingWidget2*>() && scan->isEnabled(); }, 60000);
        };
        const testsupport::StallMeter stalls;
        page->initIfNeed();
        EXPECT_TRUE(built());
        EXPECT_EQ(list()->count(), int(games));
        child<QPushButton>("btnOrderByName")->click();
        EXPECT_TRUE(built());
        return stalls.longest();
    };
    const auto reference = measure(200);
    const auto large = measure(40000);
    std::cout << "longest GUI stall while the page first shows and its order changes: " << reference.count()
              << " ms for 200 games, " << large.count() << " ms for " << stored << "\n";
    EXPECT_LE(large, reference + testsupport::stallAllowance(std::chrono::milliseconds(150)));
    EXPECT_LE(std::max(reference, large), testsupport::stallAllowance(std::chrono::milliseconds(250)));
    EXPECT_EQ(gameAt(0), stored) << "names descending, numbers by value";
}

// The page goes while its rescan runs: the rescan stops before it changes anything.
TEST_F(MyGames, RescanStopsWithItsPage)
{
    writeRom(storeGame(1, "kept", 2, FC));
    const fs::path folder = romPath() / "LocalGame" / "FC" / "new game";
    fs::create_directories(folder);
    std::ofstream(folder / "game.nes") << "rom";

    child<QPushButton>("btnScan")->click();
    page.reset();
    OvUtil::threadPool->waitForDone();
    QCoreApplication::processEvents();

    std::vector<db::Game> rows;
    DbUtil::getAll(rows);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().id, 1u);
    EXPECT_TRUE(fs::exists(folder / "game.nes"));
}

// ---- a large library ------------------------------------------------------------

class LargeLibrary : public MyGames {
protected:
    static constexpr int kGames = 120;

    void SetUp() override
    {
        MyGames::SetUp();
        // Imported games, newest first: row r shows the game with id kGames - r.
        for (int i = 1; i <= kGames; ++i)
            writeRom(storeGame(static_cast<uint64_t>(i), "Game " + std::to_string(i), 2, FC, i));
        open();
    }

    void scrollTo(int value)
    {
        list()->verticalScrollBar()->setValue(value);
        QCoreApplication::processEvents();
    }
    void scrollToEnd() { scrollTo(list()->verticalScrollBar()->maximum()); }

    // The rows that have a tile; each tile must show the game of its own row, where
    // that row is drawn.
    std::vector<int> builtRows() const
    {
        std::vector<int> rows;
        for (int row = 0; row < list()->count(); ++row) {
            MyGameItem* tile = tileAt(row);
            if (!tile)
                continue;
            EXPECT_EQ(tile->dbGame()->id, gameAt(row)) << "row " << row;
            EXPECT_EQ(tile->geometry(), list()->visualItemRect(list()->item(row))) << "row " << row;
            rows.push_back(row);
        }
        return rows;
    }

    // The first row that has a tile and lies wholly in view.
    int firstRowInView() const
    {
        const QRect view = list()->viewport()->rect();
        for (int row : builtRows()) {
            if (view.contains(list()->visualItemRect(list()->item(row))))
                return row;
        }
        return -1;
    }
};

TEST_F(LargeLibrary, OnlyRowsNearTheViewHaveTiles)
{
    const std::vector<int> atTop = builtRows();
    ASSERT_FALSE(atTop.empty());
    EXPECT_EQ(atTop.front(), 0);
    EXPECT_LT(atTop.size(), static_cast<size_t>(kGames) / 2);

    scrollToEnd();
    const std::vector<int> atEnd = builtRows();
    ASSERT_FALSE(atEnd.empty());
    EXPECT_EQ(atEnd.back(), kGames - 1);
    EXPECT_LT(atEnd.size(), static_cast<size_t>(kGames) / 2);
    EXPECT_EQ(tileAt(0), nullptr) << "the first rows are far from the view now";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(list()->findChildren<MyGameItem*>().size(), atEnd.size());
}

TEST_F(LargeLibrary, TilesShareTheirIcons)
{
    const std::vector<int> rows = builtRows();
    ASSERT_GE(rows.size(), 2u);
    for (const char* button : {"btnRemove", "btnOpen", "btnRename"}) {
        const QIcon first = tileAt(rows.front())->findChild<QToolButton*>(button)->icon();
        const QIcon last = tileAt(rows.back())->findChild<QToolButton*>(button)->icon();
        EXPECT_EQ(first.cacheKey(), last.cacheKey()) << button;
    }
}

TEST_F(LargeLibrary, RemovalFromATileBuiltOnScrollingRemovesItsOwnGame)
{
    scrollTo(list()->verticalScrollBar()->maximum() / 2);
    const int row = firstRowInView();
    ASSERT_GT(row, 0);
    const uint64_t doomed = gameAt(row);
    onModal([](QWidget* modal) { modal->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click(); });
    tileAt(row)->findChild<QToolButton*>("btnRemove")->click();
    QCoreApplication::processEvents();

    EXPECT_FALSE(rowExists(doomed));
    std::vector<uint64_t> expected;
    for (uint64_t id = kGames; id >= 1; --id) {
        if (id != doomed)
            expected.push_back(id);
    }
    EXPECT_EQ(shown(), expected);
    builtRows();
}

TEST_F(LargeLibrary, GameWithoutATileLeavesTheGrid)
{
    ASSERT_EQ(tileAt(kGames - 1), nullptr);
    emit OvUtil::signalMgr->gameRemoved(1);
    ASSERT_EQ(shown().size(), static_cast<size_t>(kGames - 1));
    EXPECT_EQ(shown().back(), 2u);
}

TEST_F(LargeLibrary, RenameOnATileBuiltOnScrollingKeepsTheNewName)
{
    scrollTo(list()->verticalScrollBar()->maximum() / 2);
    const int row = firstRowInView();
    ASSERT_GT(row, 0);
    const uint64_t renamed = gameAt(row);
    onModal([](QWidget* modal) {
        modal->findChild<QLineEdit*>()->setText("Renamed hero");
        modal->findChild<QPushButton*>("btnOk")->click();
    });
    tileAt(row)->findChild<QToolButton*>("btnRename")->click();
    EXPECT_EQ(DbUtil::storage()->get_pointer<db::Game>(renamed)->name, "Renamed hero");

    // Away until the tile goes, and back: the new tile shows the new name.
    scrollToEnd();
    scrollTo(0);
    scrollTo(list()->verticalScrollBar()->maximum() / 2);
    ASSERT_NE(tileAt(row), nullptr);
    EXPECT_EQ(tileAt(row)->dbGame()->name, "Renamed hero");
    EXPECT_EQ(tileAt(row)->findChild<QLabel*>("lblName")->toolTip(), "Renamed hero");
    child<QLineEdit>("edtSearch")->setText("hero");
    EXPECT_EQ(shown(), std::vector<uint64_t>{renamed});
    EXPECT_NE(tileAt(row), nullptr) << "the one game left is in view";
}

TEST_F(LargeLibrary, FilterReachesRowsWithoutTiles)
{
    // Game 39 (row 81) has no tile yet; the filter brings it to the top.
    ASSERT_EQ(tileAt(81), nullptr);
    child<QLineEdit>("edtSearch")->setText("Game 3");
    EXPECT_EQ(shown(), (std::vector<uint64_t>{39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 3}));
    for (int row = 0; row < list()->count(); ++row) {
        if (list()->item(row)->isHidden()) {
            EXPECT_EQ(tileAt(row), nullptr) << "row " << row;
        }
    }
    EXPECT_NE(tileAt(81), nullptr);
    builtRows();
}

TEST_F(LargeLibrary, TileFollowingADownloadStaysWhenScrolledAway)
{
    MyGameItem* busy = tileAt(0);
    DownloadInfo info;
    info.id = 7;
    info.status = PAUSE;
    info.itemType = GAME;
    info.dbId = static_cast<int>(gameAt(0));
    busy->progressButton()->onTaskStatusChanged(info);

    scrollToEnd();
    scrollTo(0);
    EXPECT_EQ(tileAt(0), busy);
    EXPECT_EQ(busy->progressButton()->text(), "恢复");
}

} // namespace
