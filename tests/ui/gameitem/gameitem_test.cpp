// The tiles: button clicks between the download task and the main window's flow,
// the refresh after a removal, the elided name, and the library tile's forms.

#include "game_page_fixture.h"

#include "../modal.h"

#include "db/DbUtil.h"
#include "support/shown_text.h"
#include "support/stall_meter.h"
#include "support/wait.h"
#include "ui/common/ProgressButton.h"
#include "ui/common/SignalMgr.h"
#include "ui/gameitem/GameItem.h"
#include "ui/gameitem/MyGameItem.h"
#include "ui/gameitem/NewItem.h"
#include "ui/gameitem/QtFcLabel.h"
#include "ui/gameitem/WeekItem.h"
#include "utils/DownloadMgr.h"
#include "utils/FileRemoval.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"
#include "utils/OwnFiles.h"
#include "utils/web/BaseUrls.h"

#include <helmkit/strings.h>

#include <QDesktopServices>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace {

using gamepage::GamePageTest;
namespace fs = std::filesystem;

constexpr uint64_t kGame = 1000042;

// A task whose own object is the item of that type and library id.
std::shared_ptr<DownloadTask> taskOf(int64_t id, int type, int dbId, TaskStatus status)
{
    auto task = std::make_shared<DownloadTask>();
    task->id = id;
    task->status = status;
    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = DownloadMgr::makeItemId(type, dbId);
    item->type = type;
    item->dbId = dbId;
    task->items.push_back(item);
    return task;
}

std::shared_ptr<DownloadTask> gameTask(int64_t id, uint64_t gameId, TaskStatus status)
{
    return taskOf(id, GAME, static_cast<int>(gameId), status);
}

DownloadInfo report(int64_t taskId, TaskStatus status, uint64_t gameId)
{
    DownloadInfo info;
    info.id = taskId;
    info.status = status;
    info.itemType = GAME;
    info.dbId = static_cast<int>(gameId);
    return info;
}

struct ClickCase {
    const char* name;
    std::optional<TaskStatus> task; // the status the button follows; none: no task
    bool reachesFlow;
    TaskStatus taskAfter; // the task's status after the click (when there is one)
};

class TileClick : public GamePageTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(TileClick, OnlyAnIdleButtonReachesTheFlow)
{
    const ClickCase& c = GetParam();
    GameItem tile;
    tile.setDbGame(storeGame(kGame, "Contra", 1));
    auto task = gameTask(7, kGame, c.task.value_or(PAUSE));
    if (c.task) {
        OvUtil::downloadMgr->appendTasks({task});
        tile.progressButton()->onTaskStatusChanged(report(7, *c.task, kGame));
    }

    tile.progressButton()->click();

    ASSERT_EQ(window->clicks.size(), c.reachesFlow ? 1u : 0u);
    if (c.reachesFlow) {
        EXPECT_EQ(window->clicks[0].gameId, kGame);
        EXPECT_EQ(window->clicks[0].button, tile.progressButton());
    }
    if (c.task) {
        EXPECT_EQ(task->status, c.taskAfter);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, TileClick,
    ::testing::Values(ClickCase{"get", std::nullopt, true, PAUSE},
                      ClickCase{"ready_removes_and_gets_again", IDLE, true, REMOVED},
                      ClickCase{"pause", DOWNLOADING, false, PAUSE},
                      ClickCase{"unzipping", UNZIPING, false, UNZIPING},
                      ClickCase{"installing", INSTALLING, false, INSTALLING}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileClick, ButtonTextsFollowTheLibraryAfterARemovalButNotTheTasks)
{
    GameItem idle;
    idle.setDbGame(storeGame(kGame, "Contra", 1));
    db::Game notYetInstalled = storeGame(kGame + 1, "Gradius", 1);
    notYetInstalled.installed = false;
    DbUtil::storage()->replace(notYetInstalled);
    NewItem paused;
    paused.setDbGame(notYetInstalled);
    paused.progressButton()->onTaskStatusChanged(report(9, PAUSE, kGame + 1));
    idle.progressButton()->setText("stale");

    emit OvUtil::signalMgr->gameRemoved(123);

    EXPECT_EQ(idle.progressButton()->text(), QString("启动"));
    EXPECT_EQ(paused.progressButton()->text(), QString("恢复"));
}

// When the task a tile's button follows ends, the button shows its own game's state
// and follows that game again: after a launch that had to fetch the emulator first
// (the emulator's task, however it ended), and after a get whose game arrived while
// a part it needs failed.
struct TaskEndCase {
    const char* name;
    int type;          // the game's kind: 1 catalogue, 2 imported
    bool installed;
    int followed;      // the object of the followed task: the game or its emulator
    TaskStatus end;
    const char* shown;
};

class TileTaskEnd : public GamePageTest, public ::testing::WithParamInterface<TaskEndCase> {};

TEST_P(TileTaskEnd, ShowsTheGamesOwnStateAndFollowsTheGameAgain)
{
    const TaskEndCase& c = GetParam();
    constexpr int kEmulatorRow = 77;
    db::Game game = storeGame(kGame, "Contra", c.type);
    game.installed = c.installed;
    DbUtil::storage()->replace(game);
    GameItem tile;
    tile.setDbGame(game);
    ProgressButton* button = tile.progressButton();
    const int64_t taskId = ++OvUtil::downloadMgr->taskIdCounter;
    button->start(taskOf(taskId, c.followed, c.followed == GAME ? static_cast<int>(kGame) : kEmulatorRow, IDLE));
    OvUtil::downloadMgr->pauseTask(static_cast<int>(taskId)); // the worker leaves it alone
    DownloadInfo end = report(taskId, c.end, c.followed == GAME ? kGame : kEmulatorRow);
    end.itemType = c.followed;

    button->onTaskStatusChanged(end);

    EXPECT_EQ(button->text(), QString::fromUtf8(c.shown));
    EXPECT_EQ(button->taskId(), 0);
    EXPECT_EQ(button->targetType(), GAME);
    EXPECT_EQ(button->targetId(), static_cast<int>(kGame));
    // A download of the emulator started elsewhere later is none of the tile's business.
    DownloadInfo elsewhere = report(taskId + 1, DOWNLOADING, kEmulatorRow);
    elsewhere.itemType = EMULATOR;
    button->onTaskStatusChanged(elsewhere);
    EXPECT_EQ(button->text(), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TileTaskEnd,
    ::testing::Values(TaskEndCase{"imported_emulator_failed", 2, true, EMULATOR, FAILED, "启动"},
                      TaskEndCase{"imported_emulator_removed", 2, true, EMULATOR, REMOVED, "启动"},
                      TaskEndCase{"installed_emulator_finished", 1, true, EMULATOR, FINISHED, "启动"},
                      TaskEndCase{"arrived_game_whose_emulator_failed", 1, true, GAME, FAILED, "启动"},
                      TaskEndCase{"catalogue_game_failed", 1, false, GAME, FAILED, "获取"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TileClick, WeekTileKeepsTheGameWithoutAButton)
{
    WeekItem tile;
    tile.setDbGame(storeGame(kGame, "Contra", 1));
    EXPECT_EQ(tile.progressButton(), nullptr);
    ASSERT_NE(tile.dbGame(), nullptr);
    EXPECT_EQ(tile.dbGame()->id, kGame);
}

struct ReleaseCase {
    const char* name;
    Qt::MouseButton button;
    int type;
};

class TileRelease : public GamePageTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(TileRelease, OpensNothing)
{
    const ReleaseCase& c = GetParam();
    GameItem tile;
    tile.setDbGame(storeGame(kGame, "Contra", c.type));
    tile.show();
    QTest::mouseRelease(&tile, c.button, {}, QPoint(20, 20));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(log().find("get game info"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Clicks, TileRelease,
                         ::testing::Values(ReleaseCase{"right_button_on_catalogue_game", Qt::RightButton, 1},
                                           ReleaseCase{"left_button_on_imported_game", Qt::LeftButton, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CatalogueImageUrl, PrefixesOnlyServicePaths)
{
    imageBaseUrl = "http://img.test";
    EXPECT_EQ(catalogueImageUrl("/covers/1.png"), "http://img.test/covers/1.png");
    EXPECT_EQ(catalogueImageUrl("https://cdn.test/1.png"), "https://cdn.test/1.png");
    EXPECT_EQ(catalogueImageUrl(""), "");
}

TEST_F(TileClick, LongNameIsElidedOnceWithTheFullNameAsToolTip)
{
    const std::string name(80, 'W');
    GameItem tile;
    tile.setDbGame(storeGame(kGame, name, 1));
    tile.show();
    QLabel* label = tile.nameLabel();
    EXPECT_EQ(testsupport::shownToolTip(label->toolTip()).toStdString(), name);
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    const QString shown = label->text();
    tile.hide();
    label->resize(label->width() + 200, label->height());
    tile.show();
    EXPECT_EQ(label->text(), shown);
}

TEST_F(TileClick, CoverArrivesFromTheImageHost)
{
    startDemoService();
    GameItem tile;
    db::Game game = storeGame(kGame, "Contra", 1);
    game.icon = "/images/cover/1000042.png";
    tile.setDbGame(game);
    EXPECT_TRUE(testsupport::waitFor([&] { return !tile.iconLabel()->currentPixmap().isNull(); }));
}

// Each tile's cover arrives decoded for the size its form draws it at (the label, or the
// fixed cover size), not as the full picture.
TEST_F(TileClick, CoversArriveMadeForTheSizeTheyAreDrawnAt)
{
    startDemoService();
    db::Game game = storeGame(kGame, "Contra", 1);
    game.icon = "/images/cover/1000042.png";
    GameItem wide;
    WeekItem tall;
    NewItem small;
    MyGameItem library;
    const std::pair<AbstractItem*, QSize> cases[] = {
        {&wide, {268, 168}}, {&tall, {152, 158}}, {&small, {52, 52}}, {&library, {70, 70}}};
    for (const auto& [tile, drawn] : cases)
        tile->setDbGame(game);
    for (const auto& [tile, drawn] : cases) {
        QtFcLabel* cover = tile->iconLabel();
        ASSERT_TRUE(testsupport::waitFor([&] { return !cover->currentPixmap().isNull(); })) << drawn.width();
        const QPixmap picture = cover->currentPixmap();
        EXPECT_EQ(picture.deviceIndependentSize().toSize(), drawn);
        EXPECT_EQ(picture.devicePixelRatio(), cover->devicePixelRatioF());
    }
}

// A tile whose list gives it another width: the cover follows the label's new size.
TEST_F(TileClick, ACoverIsMadeAgainWhenTheTileIsResized)
{
    startDemoService();
    db::Game game = storeGame(kGame, "Contra", 1);
    game.icon = "/images/cover/1000042.png";
    GameItem tile;
    tile.setDbGame(game);
    QtFcLabel* cover = tile.iconLabel();
    ASSERT_TRUE(testsupport::waitFor([&] { return !cover->currentPixmap().isNull(); }));
    tile.setAttribute(Qt::WA_DontShowOnScreen);
    tile.show();
    tile.setFixedWidth(tile.width() + 40);
    tile.layout()->activate();
    const QSize drawn = cover->size();
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return cover->currentPixmap().deviceIndependentSize().toSize() == drawn; }))
        << cover->currentPixmap().deviceIndependentSize().toSize().width() << " for " << drawn.width();
}

// ---- the library tile --------------------------------------------------------------

class LibraryTile : public GamePageTest {
protected:
    // Answers the removal question with Ok (or Cancel), clicks remove and waits until
    // the removal's files are done and its outcome told.
    void remove(MyGameItem& tile, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        onModal([answer](QWidget* modal) {
            auto* box = modal->findChild<QMessageBox*>();
            ASSERT_NE(box, nullptr);
            box->button(answer)->click();
        });
        tile.findChild<QToolButton*>("btnRemove")->click();
        FileRemoval::waitUntilIdle();
        QCoreApplication::processEvents();
    }
};

// What stands at the game's folder by the time it is removed.
enum class Swap {
    None,
    TopForLink,   // the folder above its platform folder became a link to another folder
                  // that holds a folder of the same name
    OtherFolder,  // the folder was deleted and another made under its name
};

struct RemovalCase {
    const char* name;
    // The game's folder, relative to the test folder; "@rom/..." lies below RomPath.
    const char* folder;
    int type;
    bool filesDeleted;
    // Another library row's folder, in the same notation; empty: none.
    const char* otherRowFolder = "";
    // A link to the folder outside/inner, in the same notation; empty: none.
    const char* link = "";
    // The download folder is set to the folder above RomPath (the test folder).
    bool downloadFolderAbove = false;
    // The other row's file list cannot be read, so that every other read skips the row.
    bool otherRowUnreadable = false;
    // What the row says of the folder: 1 the program's own mkdir made it, 0 it did
    // not, -1 written by an earlier version, 2 made as an earlier version recorded it
    // (with an identity but no mark).
    int made = 1;
    Swap swap = Swap::None;
    // Where the link above points, relative to the test folder.
    const char* linkTo = "outside/inner";
    // A file the program placed in a folder it did not make (made 0).
    const char* placed = "";
    // A part of the warning that tells what was kept.
    const char* told = "";
};

fs::path casePath(const std::string& folder, const fs::path& romPath, const fs::path& dir)
{
    return folder.rfind("@rom/", 0) == 0 ? romPath / folder.substr(5) : dir / folder;
}

class TileRemoval : public LibraryTile, public ::testing::WithParamInterface<RemovalCase> {};

// The row always goes; the files only where the folder is the game's own folder that
// the program made and that is still the folder it made, whatever links and ".." its
// path goes through and wherever the download folder is set now.
TEST_P(TileRemoval, DeletesOnlyTheGamesOwnFolder)
{
    const RemovalCase& c = GetParam();
    // Imported games have small ids, catalogue games large ones.
    const uint64_t id = c.type == 2 ? 42 : kGame;
    const fs::path path = casePath(c.folder, romPath(), dir.path());
    fs::create_directories(dir / "outside" / "inner");
    std::ofstream(dir / "outside" / "precious") << "x";
    std::ofstream(dir / "outside" / "inner" / "precious") << "x";
    fs::create_directories(romPath() / "FC");
    fs::create_directory_symlink(dir / "outside", romPath() / "FC" / "linked");
    if (*c.link) {
        const fs::path link = casePath(c.link, romPath(), dir.path());
        fs::create_directories(link.parent_path());
        std::ofstream(link.parent_path() / "own.nes") << "x";
        fs::create_directories(dir / c.linkTo);
        fs::create_directory_symlink(dir / c.linkTo, link);
    }
    db::Game game = storeGame(id, "Contra", c.type);
    game.save_menu = gamepage::utf8(path);
    // The program's own mkdir makes its folder before anything is in it.
    if (c.made == 1)
        OwnFiles::claimFolder(game);
    fs::create_directories(path);
    std::ofstream(path / "keep.me") << "x";
    if (c.made == 0 && *c.placed) {
        ASSERT_TRUE(OwnFiles::claimFolder(game));
        OwnFiles::notePlaced(game, {c.placed});
        std::ofstream(path / c.placed) << "the program's";
    }
    // Games of the same platform beside it, one of them in the library.
    const fs::path neighbour = romPath() / "LocalGame" / "FC" / "0000007";
    fs::create_directories(neighbour);
    std::ofstream(neighbour / "neighbour.nes") << "x";
    if (*c.otherRowFolder) {
        db::Game other = storeGame(7, "Neighbour", 2);
        other.save_menu = gamepage::utf8(casePath(c.otherRowFolder, romPath(), dir.path()));
        DbUtil::storage()->replace(other);
        if (c.otherRowUnreadable)
            DbUtil::storage()->connection().execute("UPDATE Game SET filenames = 'mine.nes' WHERE id = 7");
    }
    if (c.downloadFolderAbove)
        config->RomPath = helmkit::utf8ToWide(gamepage::utf8(dir.path()));

    if (c.made == -1 || c.made == 2) {
        game.folder_made = c.made == -1 ? -1 : 1;
        game.folder_device = game.folder_inode = 1;
    }
    DbUtil::storage()->replace(game);
    // The user's own folder, with a folder of the same name as the game's in it.
    const fs::path users = dir / "documents";
    fs::create_directories(users / "FC" / "1000042");
    std::ofstream(users / "FC" / "1000042" / "letter.txt") << "x";
    if (c.swap == Swap::TopForLink) {
        const fs::path top = path.parent_path().parent_path();
        fs::remove_all(top);
        fs::create_directory_symlink(users, top);
    } else if (c.swap == Swap::OtherFolder) {
        fs::remove_all(path);
        fs::create_directories(path);
        std::ofstream(path / "keep.me") << "x";
    }
    MyGameItem tile;
    tile.setDbGame(game);
    QSignalSpy removed(OvUtil::signalMgr, &SignalMgr::gameRemoved);

    remove(tile);

    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(rowExists(id));
    EXPECT_EQ(rowExists(7), *c.otherRowFolder != '\0' && !c.otherRowUnreadable);
    EXPECT_TRUE(fs::exists(dir / "outside" / "precious"));
    EXPECT_TRUE(fs::exists(dir / "outside" / "inner" / "precious"));
    EXPECT_TRUE(fs::exists(users / "FC" / "1000042" / "letter.txt"));
    EXPECT_TRUE(fs::exists(neighbour / "neighbour.nes"));
    if (*c.link)
        EXPECT_TRUE(fs::exists(casePath(c.link, romPath(), dir.path()).parent_path() / "own.nes"));
    if (c.filesDeleted) {
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(log().find("游戏已从游戏库删除"), std::string::npos) << log();
    } else {
        if (c.swap != Swap::TopForLink) {
            EXPECT_TRUE(fs::exists(path / "keep.me"));
        }
        if (*c.placed)
            EXPECT_FALSE(fs::exists(path / c.placed));
        EXPECT_NE(log().find(std::string("W | 游戏已从游戏库删除") + c.told), std::string::npos) << log();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, TileRemoval,
    ::testing::Values(RemovalCase{"catalogue_folder", "@rom/FC/1000042", 1, true},
                      RemovalCase{"local_folder", "@rom/LocalGame/FC/0000042", 2, true},
                      RemovalCase{"outside_rom_path", "outside", 2, false},
                      RemovalCase{"rom_path_itself", "@rom/", 2, false},
                      RemovalCase{"local_game_folder_itself", "@rom/LocalGame", 2, false},
                      RemovalCase{"platform_folder", "@rom/FC", 1, false},
                      RemovalCase{"local_platform_folder", "@rom/LocalGame/FC", 2, false},
                      RemovalCase{"holds_another_rows_folder", "@rom/LocalGame/FC/0000042", 2, false,
                                  "@rom/LocalGame/FC/0000042/inner"},
                      RemovalCase{"shared_with_another_row", "@rom/LocalGame/FC/0000042", 2, false,
                                  "@rom/LocalGame/FC/0000042"},
                      RemovalCase{"holds_an_unreadable_rows_folder", "@rom/LocalGame/FC/0000042", 2, false,
                                  "@rom/LocalGame/FC/0000042/extra", "", false, true},
                      RemovalCase{"shared_with_an_unreadable_row", "@rom/LocalGame/FC/0000042", 2, false,
                                  "@rom/LocalGame/FC/0000042", "", false, true},
                      RemovalCase{"another_row_elsewhere", "@rom/LocalGame/FC/0000042", 2, true,
                                  "@rom/LocalGame/FC/0000007"},
                      RemovalCase{"dot_dot_out_of_rom_path", "@rom/FC/../../outside", 2, false},
                      RemovalCase{"link_out_of_rom_path", "@rom/FC/linked", 2, false},
                      RemovalCase{"dot_dot_after_a_link_out_of_rom_path", "@rom/LocalGame/FC/0000042/out/..", 2,
                                  false, "", "@rom/LocalGame/FC/0000042/out"},
                      RemovalCase{"another_games_folder", "@rom/LocalGame/FC/0000043", 2, false},
                      RemovalCase{"catalogue_game_in_a_folder_of_its_own_name", "@rom/Saves/1000042", 1, false},
                      RemovalCase{"platform_folder_below_a_higher_download_folder", "@rom/FC", 1, false, "", "",
                                  true},
                      RemovalCase{"local_platform_folder_below_a_higher_download_folder", "@rom/LocalGame/FC", 2,
                                  false, "", "", true},
                      RemovalCase{"own_folder_below_a_higher_download_folder", "@rom/LocalGame/FC/0000042", 2, true,
                                  "", "", true},
                      // Made by the program before the download folder changed.
                      RemovalCase{"made_in_an_earlier_download_folder", "old/FC/1000042", 1, true},
                      RemovalCase{"not_made_by_the_program", "@rom/FC/1000042", 1, false, "", "", false, false, 0},
                      RemovalCase{"made_into_a_folder_not_its_own", "old/Saves/1000042", 1, false},
                      RemovalCase{"made_folder_linked_out", "old/FC/1000042", 1, false, "", "old/FC/1000042"},
                      RemovalCase{"made_with_dot_dot", "old/FC/1000042/sub/..", 1, false},
                      RemovalCase{"made_folder_holds_another_rows_folder", "old/FC/1000042", 1, false,
                                  "old/FC/1000042/inner"},
                      // Recorded through a link that stands for its platform folder: the
                      // path resolves to a folder named as the game's own, but the program
                      // never records a folder so.
                      RemovalCase{"recorded_through_a_link_for_its_platform_folder", "old/Link/1000042", 1, false,
                                  "", "old/Link", false, false, 1, Swap::None, "elsewhere/FC"},
                      // The download folder of that time became a link to the user's folder,
                      // which holds a folder of the same name.
                      RemovalCase{"download_folder_replaced_by_a_link", "old/FC/1000042", 1, false, "", "", false,
                                  false, 1, Swap::TopForLink},
                      RemovalCase{"folder_made_again_by_someone_else", "@rom/FC/1000042", 1, false, "", "", false,
                                  false, 1, Swap::OtherFolder, "outside/inner", "", "，它的文件夹已被换成了别的文件夹或链接"},
                      // A folder that was there before: only what the program placed goes.
                      RemovalCase{"there_before_with_a_file_placed", "@rom/FC/1000042", 1, false, "", "", false, false,
                                  0, Swap::None, "outside/inner", "1000042.zip", "，只删除了本程序放入的文件"},
                      RemovalCase{"there_before_with_a_file_placed_then_swapped", "@rom/FC/1000042", 1, false, "", "",
                                  false, false, 0, Swap::OtherFolder, "outside/inner", "1000042.zip",
                                  "，它的文件夹已被换成了别的文件夹或链接"},
                      // Rows of an earlier version prove nothing: the files stay.
                      RemovalCase{"earlier_version_own_folder", "@rom/FC/1000042", 1, false, "", "", false, false, -1,
                                  Swap::None, "outside/inner", "", "；早期版本没有记录"},
                      RemovalCase{"earlier_version_made_folder", "@rom/FC/1000042", 1, false, "", "", false, false, 2,
                                  Swap::None, "outside/inner", "", "；早期版本没有记录"},
                      RemovalCase{"earlier_version_folder_not_its_own", "@rom/Saves/1000042", 1, false, "", "", false,
                                  false, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryTile, RemovalOfAGameWhoseFolderIsAlreadyGoneDropsTheRow)
{
    const db::Game game = storeGame(kGame, "Contra", 1);
    MyGameItem tile;
    tile.setDbGame(game);
    QSignalSpy removed(OvUtil::signalMgr, &SignalMgr::gameRemoved);
    remove(tile);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(rowExists(kGame));
    EXPECT_EQ(log().find("游戏已从游戏库删除"), std::string::npos) << log();
}

// A game of tens of thousands of files: its folder goes while the window goes on
// answering, and the outcome is told once the files are gone.
TEST_F(LibraryTile, RemovalOfALargeGameKeepsTheWindowAnswering)
{
    constexpr int kFiles = 20000;
    db::Game game = storeGame(kGame, "Contra", 1);
    const fs::path folder = game.save_menu;
    ASSERT_TRUE(OwnFiles::claimFolder(game));
    for (int i = 0; i < kFiles; ++i) {
        fs::create_directories(folder / std::to_string(i % 40));
        std::ofstream(folder / std::to_string(i % 40) / std::to_string(i)) << "x";
    }
    DbUtil::storage()->replace(game);
    MyGameItem tile;
    tile.setDbGame(game);
    onModal([](QWidget* modal) { modal->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click(); });
    const testsupport::StallMeter stalls;
    const auto start = std::chrono::steady_clock::now();

    tile.findChild<QToolButton*>("btnRemove")->click();
    ASSERT_TRUE(testsupport::waitFor([&] { return !fs::exists(folder); }));

    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "removal of a game of " << kFiles << " files: " << whole.count() << " ms, longest GUI stall "
              << stalls.longest().count() << " ms\n";
    EXPECT_LT(stalls.longest() * 2, whole) << "the window stalled for most of the removal";
    EXPECT_LE(stalls.longest(), testsupport::stallAllowance(std::chrono::milliseconds(250)));
    EXPECT_FALSE(rowExists(kGame));
}

TEST_F(LibraryTile, CancelledRemovalKeepsEverything)
{
    const db::Game game = storeGame(kGame, "Contra", 1);
    writeRom(game);
    MyGameItem tile;
    tile.setDbGame(game);
    QSignalSpy removed(OvUtil::signalMgr, &SignalMgr::gameRemoved);
    remove(tile, QMessageBox::Cancel);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_TRUE(rowExists(kGame));
    EXPECT_TRUE(fs::exists(game.save_menu));
}

// Receives the addresses QDesktopServices would hand to the file browser.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

TEST_F(LibraryTile, OpenFolderShowsTheFolderOfTheFirstRom)
{
    OpenedUrls opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    db::Game game = storeGame(42, "Mine", 2);
    MyGameItem withRoms;
    withRoms.setDbGame(game);
    withRoms.findChild<QToolButton*>("btnOpen")->click();
    game.filenames.clear();
    MyGameItem withoutRoms;
    withoutRoms.setDbGame(game);
    withoutRoms.findChild<QToolButton*>("btnOpen")->click();
    QDesktopServices::unsetUrlHandler("file");

    ASSERT_EQ(opened.urls.size(), 1);
    EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), game.save_menu);
    EXPECT_NE(log().find("game paths is empty. game id 42"), std::string::npos);
}

TEST_F(LibraryTile, RenameButtonOnlyForImportedGames)
{
    MyGameItem catalogue;
    catalogue.setDbGame(storeGame(kGame, "Contra", 1));
    MyGameItem imported;
    imported.setDbGame(storeGame(42, "Mine", 2));
    EXPECT_TRUE(catalogue.findChild<QToolButton*>("btnRename")->isHidden());
    EXPECT_FALSE(imported.findChild<QToolButton*>("btnRename")->isHidden());
}

struct RenameCase {
    const char* name;
    const char* typed; // nullptr: the dialog is confirmed with its pre-filled text
    bool rowMissing;
    const char* storedAfter;
    const char* warned = nullptr; // the warning told, when one is
};

class TileRename : public LibraryTile, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(TileRename, RenamesTheRowAndTheTile)
{
    const RenameCase& c = GetParam();
    const std::string longName = "A very long name of an imported game that does not fit the tile";
    const db::Game game = storeGame(42, longName, 2);
    MyGameItem tile;
    tile.setDbGame(game);
    tile.show();
    if (c.rowMissing)
        DbUtil::remove<db::Game>(42);

    QString prefilled;
    onModal([&](QWidget* modal) {
        auto* edit = modal->findChild<QLineEdit*>();
        prefilled = edit->text();
        if (c.typed)
            edit->setText(QString::fromUtf8(c.typed));
        modal->findChild<QPushButton*>("btnOk")->click();
    });
    tile.findChild<QToolButton*>("btnRename")->click();

    EXPECT_EQ(prefilled.toStdString(), longName);
    auto row = DbUtil::storage()->get_pointer<db::Game>(42);
    if (c.rowMissing) {
        EXPECT_EQ(row, nullptr);
        EXPECT_NE(log().find("数据库中不存在该游戏"), std::string::npos);
        return;
    }
    if (c.warned)
        EXPECT_NE(log().find(std::string("W | ") + c.warned), std::string::npos) << log();
    else
        EXPECT_EQ(log().find("游戏名称不能为空白"), std::string::npos) << log();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->name, c.storedAfter);
    EXPECT_EQ(testsupport::shownToolTip(tile.nameLabel()->toolTip()).toStdString(), c.storedAfter);
    EXPECT_EQ(tile.dbGame()->name, c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, TileRename,
    ::testing::Values(
        RenameCase{"new_name", "魂斗罗 2", false, "魂斗罗 2"},
        RenameCase{"unchanged_full_name", nullptr, false,
                   "A very long name of an imported game that does not fit the tile"},
        RenameCase{"row_gone", "Other", true, ""},
        RenameCase{"blanks_at_the_ends_left_out", "\t 魂斗罗 2\u3000", false, "魂斗罗 2"},
        RenameCase{"emptied", "", false, "A very long name of an imported game that does not fit the tile",
                   "游戏名称不能为空白"},
        RenameCase{"spaces", "   ", false, "A very long name of an imported game that does not fit the tile",
                   "游戏名称不能为空白"},
        RenameCase{"invisible_characters", "\u200b\u2060\u00ad\u3000", false,
                   "A very long name of an imported game that does not fit the tile", "游戏名称不能为空白"},
        RenameCase{"lone_combining_mark", "\u0301", false,
                   "A very long name of an imported game that does not fit the tile", "游戏名称不能为空白"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

#include "gameitem_test.moc"
