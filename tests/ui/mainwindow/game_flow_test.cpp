// The get, download and launch flow of the main window against the demo service
// and its stand-in emulator, and the game-information shortcut.

#include "app_fixture.h"

#include "db/DbUtil.h"
#include "support/fake_wine_server.h"
#include "ui/common/ProgressButton.h"
#include "ui/loading/LoadingWidget2.h"
#include "ui/mainwindow/MainWindow.h"
#include "utils/AppUtil2.h"
#include "utils/DownloadMgr.h"
#include "utils/EmuType.h"
#include "utils/EmulatorUtil.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"
#include "utils/web/OvHttp.h"
#include "utils/web/apifox/Game.h"
#include "emulator/CatalogueRows.h"

#include <helmkit/strings.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using mainwindowtest::waitFor;
using testsupport::readFile;

constexpr uint64_t kGbaGame = 1000002;  // a single-ROM game of the GBA platform
constexpr uint64_t kFcGame = 1000007;   // a single-ROM game of the FC platform
constexpr uint64_t kMameGame = 1000005; // a ROM set of the MAME platform

class GameFlow : public mainwindowtest::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = std::make_unique<MainWindow>();
        window->show();
        ASSERT_TRUE(waitForHomePage(*window));
    }
    void TearDown() override
    {
        window.reset();
        AppTest::TearDown();
    }

    static db::Game catalogueGame(uint64_t id)
    {
        apifox::Game info;
        EXPECT_EQ(OVHttp::getGameInfo(info, static_cast<int>(id), nullptr), 1);
        db::Game row;
        EXPECT_TRUE(toDbGame(info, row));
        return row;
    }
    // The FC game in the library as installed, with its ROM on the disk.
    static void storeFcGameWithItsRom(db::Game& game)
    {
        game = catalogueGame(kFcGame);
        game.installed = true;
        game.filenames = {"game.nes"};
        DbUtil::storage()->replace(game);
        const std::vector<std::wstring> roms = GameUtil::getRomPaths(game);
        ASSERT_EQ(roms.size(), 1u);
        fs::create_directories(fs::path(helmkit::wideToUtf8(roms.front())).parent_path());
        std::ofstream(helmkit::wideToUtf8(roms.front())) << "rom";
    }
    static void follow(ProgressButton& button, const db::Game& game)
    {
        button.setTarget(static_cast<int>(game.id), GAME);
        button.setText(AppUtil2::gameActionText(game.id));
    }
    static fs::path emulatorDir(int platform)
    {
        db::Emulator row;
        EmulatorUtil::isEmuInstalled(platform, &row);
        return helmkit::wideToUtf8(EmulatorUtil::getEmuDir(platform, row.name));
    }
    bool logged(const std::string& text) const { return logText().find(text) != std::string::npos; }

    std::unique_ptr<MainWindow> window;
};

TEST_F(GameFlow, GetDownloadThenLaunchInTheEmulatorAndRefuseASecondLaunch)
{
    const db::Game game = catalogueGame(kGbaGame);
    ProgressButton button;
    follow(button, game);
    ASSERT_EQ(button.text(), QStringLiteral("获取"));

    bool confirmed = false;
    mainwindowtest::onModalOfClass("SourceDialog", [&confirmed](QWidget* source) {
        confirmed = true;
        source->findChild<QPushButton*>("btnOk")->click();
    });
    window->onGameButtonClicked(game, &button);
    EXPECT_TRUE(confirmed);
    EXPECT_NE(button.taskId(), 0);
    ASSERT_TRUE(waitFor([&] { return button.text() == QStringLiteral("启动"); }))
        << button.text().toStdString();

    db::Game stored;
    ASSERT_TRUE(DbUtil::getById<db::Game>(game.id, stored));
    const std::vector<std::wstring> roms = GameUtil::getRomPaths(stored);
    ASSERT_EQ(roms.size(), 1u);

    // The game keeps running a while, long enough for a second launch to be refused.
    testsupport::ScopedEnv running("ORVANE_STANDIN_SLEEP_MS", "3000");
    bool secondRefusedWhileRunning = false;
    QTimer whileRunning;  // a second launch as soon as the first game runs
    QObject::connect(&whileRunning, &QTimer::timeout, window.get(), [&] {
        {
            std::lock_guard lock(OvUtil::gameProcessMutex);
            if (!OvUtil::gameProcess)
                return;
        }
        whileRunning.stop();
        window->onLaunchGame(stored, nullptr);
        std::lock_guard lock(OvUtil::gameProcessMutex);
        secondRefusedWhileRunning = OvUtil::gameProcess != nullptr;
    });
    whileRunning.start(20);
    window->onGameButtonClicked(game, &button);

    const std::string runs = readFile(emulatorDir(GBA) / "standin-run.json");
    EXPECT_NE(runs.find(helmkit::wideToUtf8(roms.front())), std::string::npos) << runs;
    EXPECT_TRUE(secondRefusedWhileRunning);
    EXPECT_TRUE(logged("请先关闭上个游戏"));
    EXPECT_TRUE(logged("game " + game.name + " over"));
}

// A got game joins the library at once, but counts as installed (offered to play,
// listed among the user's games) only once its download has finished. A ROM set is
// got under the catalogue's file name, also when an earlier get left its row.
TEST_F(GameFlow, GotGameIsInstalledOnlyOnceDownloadedUnderItsOwnName)
{
    const db::Game game = catalogueGame(kMameGame);
    ASSERT_FALSE(game.archiveName.empty());
    ProgressButton button;
    follow(button, game);
    auto installed = [&game] {
        db::Game row;
        return DbUtil::getById<db::Game>(game.id, row) && row.installed;
    };

    for (const char* answer : {"btnCancel", "btnOk"}) {
        SCOPED_TRACE(answer);
        mainwindowtest::onModalOfClass("SourceDialog", [answer](QWidget* source) {
            source->findChild<QPushButton*>(answer)->click();
        });
        window->onGameButtonClicked(game, &button);
        db::Game row;
        EXPECT_TRUE(DbUtil::getById<db::Game>(game.id, row));
        EXPECT_FALSE(installed());
        EXPECT_EQ(AppUtil2::gameActionText(game.id), QStringLiteral("获取"));
    }
    ASSERT_NE(button.taskId(), 0);
    const auto task = OvUtil::downloadMgr->findTaskByItemId(static_cast<int>(game.id));
    ASSERT_TRUE(task);
    EXPECT_EQ(helmkit::wideToUtf8(task->items.front()->fileName), game.archiveName);
    ASSERT_TRUE(waitFor([&] { return button.text() == QStringLiteral("启动"); }));
    EXPECT_TRUE(installed());
}

// A page keeps the games it showed when it was loaded, and the download folder may
// have changed since: a get goes to the folder set now, also for a game that an
// abandoned get left in the library.
struct FolderChangeCase {
    const char* name;
    bool abandonedGetBefore;  // the user declined the source once, before the change
};

class GetAfterFolderChange : public GameFlow, public ::testing::WithParamInterface<FolderChangeCase> {};

TEST_P(GetAfterFolderChange, GoesToTheFolderSetNow)
{
    const db::Game shown = catalogueGame(kGbaGame);
    const fs::path before = helmkit::wideToUtf8(OvUtil::config->RomPath);
    ProgressButton button;
    follow(button, shown);
    if (GetParam().abandonedGetBefore) {
        mainwindowtest::onModalOfClass("SourceDialog", [](QWidget* source) {
            source->findChild<QPushButton*>("btnCancel")->click();
        });
        window->onGameButtonClicked(shown, &button);
        ASSERT_EQ(button.taskId(), 0);
    }
    const fs::path moved = home() / "Moved Games";
    fs::create_directories(moved);
    OvUtil::config->RomPath = helmkit::utf8ToWide(moved.string());

    mainwindowtest::onModalOfClass("SourceDialog", [](QWidget* source) {
        source->findChild<QPushButton*>("btnOk")->click();
    });
    window->onGameButtonClicked(shown, &button);
    ASSERT_TRUE(waitFor([&] { return button.text() == QStringLiteral("启动"); })) << button.text().toStdString();

    db::Game stored;
    ASSERT_TRUE(DbUtil::getById<db::Game>(shown.id, stored));
    EXPECT_EQ(fs::path(stored.save_menu), moved / "GBA" / std::to_string(kGbaGame));
    const std::vector<std::wstring> roms = GameUtil::getRomPaths(stored);
    ASSERT_EQ(roms.size(), 1u);
    EXPECT_TRUE(fs::exists(helmkit::wideToUtf8(roms.front())));
    EXPECT_FALSE(fs::exists(before / "GBA" / std::to_string(kGbaGame)));
}

INSTANTIATE_TEST_SUITE_P(Rows, GetAfterFolderChange,
                         ::testing::Values(FolderChangeCase{"PageRecordOnly", false},
                                           FolderChangeCase{"AbandonedGetInTheLibrary", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameFlow, MissingEmulatorTurnsTheLaunchIntoAnEmulatorDownloadOnTheSameButton)
{
    db::Game game;
    ASSERT_NO_FATAL_FAILURE(storeFcGameWithItsRom(game));
    ASSERT_FALSE(EmulatorUtil::isEmuInstalled(FC));

    ProgressButton button;
    follow(button, game);
    ASSERT_EQ(button.text(), QStringLiteral("启动"));
    window->onGameButtonClicked(game, &button);

    EXPECT_NE(button.taskId(), 0);
    EXPECT_EQ(button.targetType(), EMULATOR);
    // A second launch while that task is queued starts no other task.
    const int followed = button.taskId();
    ProgressButton other;
    follow(other, game);
    window->onLaunchGame(game, &other);
    EXPECT_EQ(other.taskId(), 0);
    EXPECT_EQ(button.taskId(), followed);

    ASSERT_TRUE(waitFor([&] { return button.text() == QStringLiteral("启动"); }));
    EXPECT_TRUE(EmulatorUtil::isEmuInstalled(FC));
}

// The emulator download ends while a launch's check runs: the check found the emulator
// missing, but by the time the launch decides it is there, so the game starts and no
// second download is made. The GUI thread is held, as a busy machine may hold it, from
// just after the check has started until the download is over and the check has answered.
TEST_F(GameFlow, ALaunchWhoseCheckOutlastsTheEmulatorDownloadStartsTheGame)
{
    db::Game game;
    ASSERT_NO_FATAL_FAILURE(storeFcGameWithItsRom(game));
    ProgressButton button;
    follow(button, game);
    window->onGameButtonClicked(game, &button);
    const int emulatorTask = button.taskId();
    ASSERT_NE(emulatorTask, 0);

    const auto holdUntilTheDownloadEnds = [] {
        DownloadMgr* downloads = OvUtil::downloadMgr;
        const auto task = downloads->findTaskByItemId(DownloadMgr::makeItemId(EMULATOR, FC));
        const auto deadline = std::chrono::steady_clock::now() + testsupport::stretched();
        while (task && downloads->toDownloadInfo(task).status != FINISHED && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        OvUtil::threadPool->waitForDone(static_cast<int>(testsupport::stretched().count()));
    };
    // Handed on once, so that it comes after what the launch hands the GUI thread first.
    QMetaObject::invokeMethod(
        qApp, [&] { QMetaObject::invokeMethod(qApp, holdUntilTheDownloadEnds, Qt::QueuedConnection); },
        Qt::QueuedConnection);
    ProgressButton other;
    follow(other, game);
    window->onLaunchGame(game, &other);

    EXPECT_EQ(other.taskId(), 0);
    EXPECT_EQ(OvUtil::downloadMgr->taskIdCounter, emulatorTask) << "the emulator was fetched again";
    EXPECT_TRUE(logged("game " + game.name + " over"));
    EXPECT_TRUE(EmulatorUtil::isEmuInstalled(FC));
}

TEST_F(GameFlow, PlatformWithoutEmulatorGivesAToastAndNoTask)
{
    db::Game game = catalogueGame(kFcGame);
    game.emu_type = 999;
    const int lastTask = OvUtil::downloadMgr->taskIdCounter;
    ProgressButton button;
    follow(button, game);
    window->onLaunchGame(game, &button);
    EXPECT_EQ(button.taskId(), 0);
    EXPECT_EQ(OvUtil::downloadMgr->taskIdCounter, lastTask);
    EXPECT_TRUE(logged("no emulator for platform 999"));
}

struct ModuleCheckCase {
    const char* name;
    bool tileGoes;  // the tile's button is gone before the check ends
};

class ModuleCheck : public GameFlow, public ::testing::WithParamInterface<ModuleCheckCase> {};

// The installed-module check reads the registry of the Windows programs, which
// waits for Wine while a Windows program keeps the prefix's server running (here a
// stand-in whose Wine takes two seconds and finds no module): meanwhile the window
// handles events behind the busy overlay, and the answer reaches the tile only
// while it is there.
TEST_P(ModuleCheck, RunsBehindTheOverlayWhileTheWindowResponds)
{
    constexpr int kPlatform = 133;  // its emulator needs a module found by its uninstall entry
    db::Emulator emulator;
    EmulatorUtil::isEmuInstalled(kPlatform, &emulator);
    ASSERT_EQ(emulator.emu_type, kPlatform);
    emulator.installed = true;
    DbUtil::storage()->replace(emulator);
    fs::create_directories(home() / ".wine");
    const testsupport::FakeWineServer wine(home() / ".wine", "#!/bin/sh\nsleep 2\n");
    db::Game game = catalogueGame(kFcGame);
    game.emu_type = kPlatform;
    auto button = std::make_unique<ProgressButton>();
    follow(*button, game);

    bool returned = false;
    bool overlayWhileChecking = false;
    QTimer whileChecking;  // looks as soon as the overlay is up
    QObject::connect(&whileChecking, &QTimer::timeout, window.get(), [&] {
        const auto* overlay = window->findChild<LoadingWidget2*>();
        if (returned || !overlay || !overlay->isVisible())
            return;
        whileChecking.stop();
        overlayWhileChecking = true;
        if (GetParam().tileGoes)
            button.reset();
    });
    whileChecking.start(20);
    window->onLaunchGame(game, button.get());
    returned = true;

    EXPECT_TRUE(overlayWhileChecking);
    EXPECT_EQ(window->findChild<LoadingWidget2*>(), nullptr);
    EXPECT_TRUE(logged("need download emu"));
    const auto task = OvUtil::downloadMgr->findTaskByItemId(DownloadMgr::makeItemId(EMULATOR, kPlatform));
    ASSERT_NE(task, nullptr);
    if (button) {
        EXPECT_EQ(button->taskId(), task->id);
    }
    OvUtil::downloadMgr->removeTask(task->id);
}

INSTANTIATE_TEST_SUITE_P(Tiles, ModuleCheck,
                         ::testing::Values(ModuleCheckCase{"TileStays", false}, ModuleCheckCase{"TileGoes", true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LookupCase {
    const char* name;
    const char* answer;
    bool lookedUp;  // the game's information was asked for
};

class GameInfoShortcut : public GameFlow, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(GameInfoShortcut, OpensTheInformationOfCatalogueIdsOnly)
{
    const LookupCase& c = GetParam();
    // Answers the id question, then notes and closes the information dialog when
    // one opens (after its lookup, so at no fixed time).
    QString opened;
    bool answered = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        const QString kind = QString::fromLatin1(modal->metaObject()->className());
        if (kind == QStringLiteral("InputDialog") && !answered) {
            answered = true;
            modal->findChild<QLineEdit*>()->setText(QString::fromUtf8(c.answer));
            modal->findChild<QPushButton*>("btnOk")->click();
        } else if (kind == QStringLiteral("GameInfoDialog")) {
            opened = kind;
            modal->close();
        }
    });
    watcher.start(50);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    // The question, the lookup and the dialog all run inside the key press.
    EXPECT_TRUE(answered);
    const std::string id = std::string("gameId ") + c.answer;
    if (std::string(c.answer) == "1000001") {
        EXPECT_EQ(opened, QStringLiteral("GameInfoDialog"));
    } else {
        EXPECT_EQ(logged(id), c.lookedUp) << logText();
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, GameInfoShortcut,
                         ::testing::Values(LookupCase{"FirstCatalogueId", "1000000", true},
                                           LookupCase{"CatalogueGame", "1000001", true},
                                           LookupCase{"LocalGameId", "999999", false},
                                           LookupCase{"NoNumber", "abc", false},
                                           LookupCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
