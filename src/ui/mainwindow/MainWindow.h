#pragma once

#include "ui/common/GameFlow.h"
#include "ui/loading/CbTask.h"
#include "utils/DownloadTypes.h"

#include <QMainWindow>

#include <memory>

class ClassifyWidget;
class FeaturedWidget;
class FramelessHelper;
class LoadingWidget;
class MyGameWidget;
class QLocalServer;
class Systray;
class UserInfoWidget;

namespace Ui {
class MainWindow;
}

namespace apifox {
struct GameList;
}

// The program's one top-level window: the navigation column, a title bar of its own
// (search, user popup, gamepad test, the window buttons) and the stack of the four
// pages (the home page is built right after the first frame, the search and
// my-games pages on their first visit). It makes the signal hub, checks the
// download folder, tidies the library, continues the download task ids, runs the
// start-up chain behind a loading placeholder (with a retry page), turns failed
// downloads into error toasts and carries the get, download and launch flow behind
// every game button. A later copy of the program asks it, through the per-user
// local socket, to come to the front, together with an open modal dialog (before
// the window's first show only that dialog comes). With the setting IsTray closing
// it only hides it to the tray.
//
// GUI thread only; the start-up chain runs on the placeholder's worker thread.
class MainWindow : public QMainWindow, public GameFlow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Stops answering later copies and frees the socket for a successor.
    void closeInstanceSocket();
    // What a close keeps before anything else: the window's size and maximised state
    // (once the window has been on the screen) in the settings, and the settings file.
    void keepWindowSettings();
    // Ends the start-up chain, so that the application-wide objects can be released
    // (a quit may come while the chain runs): no further step starts, the running
    // step's requests end at once, and it waits for that step to return. It never
    // waits for the service.
    void endStartupChain();

    // The get and launch flow.
    void onGameButtonClicked(const db::Game& game, ProgressButton* button) override;
    void onLaunchGame(const db::Game& game, ProgressButton* button) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The first frame starts what it does not need: initAfterUI.
    void paintEvent(QPaintEvent* event) override;

private slots:
    void on_tbGamepadTest_clicked();
    void on_tbSearch_clicked();
    void on_tbAvatar_clicked();
    void onTaskStatusChanged(DownloadInfo info);
    void onLeftNavItemChanged(int index);

private:
    void installWindowAgent();
    void checkRomPath();
    // The settings dialog, before the window shows, for a download folder that
    // cannot be used, with why (OvUtil::makeLocalGameDirs) below the folder.
    void openSettingsBeforeStart(const QString& folderProblem);
    // The library's clean-up (LibraryTidy): its file checks on a pool thread, its
    // changes on the GUI thread. It needs no window.
    static void tidyDb();
    void initView();
    void initSignal();
    // Shortly after the first frame: the home page, the start-up chain, then the tray
    // icon.
    void initAfterUI();
    // The tray icon and the user popup, made on first use.
    Systray* tray();
    UserInfoWidget* userInfo();
    // Account, emulator catalogue, home page, search filters and modules; then the
    // gamepad watcher and the crash upload. 200 when every step succeeded, else the
    // first failing step's code and text.
    CbTask startupChain();
    // The search page's filter choices, a step of the start-up chain: kept for the
    // page, which may be built later.
    int fetchClassifyFilters(const std::shared_ptr<std::string>& err);
    void keepClassifyFilters(std::shared_ptr<const apifox::GameList> filters);
    // The pages built after the first show.
    FeaturedWidget* featuredPage();
    ClassifyWidget* classifyPage();
    MyGameWidget* myGamePage();
    // Puts page, named name, into the stack in place of the empty stand-in at index.
    void placePage(QWidget* page, int index, const char* name);
    void showGameInfoById();
    // Empties the tmp and cache folders on the removal thread, the window answering
    // meanwhile, and restarts once that has run.
    void clearCacheAndRestart();

    void downloadGame(const db::Game& game, ProgressButton* button);
    void downloadEmulatorFor(const db::Game& game, ProgressButton* button);

    void listenForOtherCopies();
    void onOtherCopy();
    void bringToFront();
    // The tray menu's quit, once ProgramEnd lets it.
    void quitFromTray();
    // A close that meets a game still running asks the game to end, and gives it its
    // grace, on a pool thread, the window answering meanwhile; once the game has ended
    // the window closes. Starts that and returns true when a game runs.
    bool endGameBeforeClosing();

    Ui::MainWindow* ui;
    UserInfoWidget* userInfoWidget = nullptr;
    FramelessHelper* framelessHelper = nullptr;
    Systray* systray = nullptr;
    enum class GameEnd { None, Ending, Ended };
    GameEnd gameEnd = GameEnd::None;  // of the close that met a game still running
    bool firstHide = true;  // the balloon tells the user where the window went, once
    bool placed = false;    // sized and placed on the screen, at the first show
    bool firstFramePainted = false;
    bool clearingCache = false; // the cache clearing runs; the restart follows it
    LoadingWidget* loadingWidget = nullptr;
    QLocalServer* server = nullptr;
    FeaturedWidget* featured = nullptr;
    ClassifyWidget* classify = nullptr;
    MyGameWidget* myGame = nullptr;
    std::shared_ptr<const apifox::GameList> classifyFilters;
    // Shared with the start-up chain's thread, whose steps run only while the window
    // lives; the destructor ends a running step's requests and waits for the step.
    struct ChainGuard;
    std::shared_ptr<ChainGuard> chainGuard;
};
