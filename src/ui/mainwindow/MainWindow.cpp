#include "ui/mainwindow/MainWindow.h"

#include "ui_MainWindow.h"

#include "db/DbUtil.h"
#include "ui/classify/ClassifyWidget.h"
#include "ui/common/ProgramEnd.h"
#include "ui/common/SignalMgr.h"
#include "ui/dialogs/DialogServices.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/featured/FeaturedWidget.h"
#include "ui/gamepadtest/GamepadTestDialog.h"
#include "ui/loading/LoadingWidget.h"
#include "ui/mainwindow/EarlyDialog.h"
#include "ui/mainwindow/LibraryTidy.h"
#include "utils/FileRemoval.h"
#include "ui/mainwindow/UserInfoWidget.h"
#include "ui/mygame/MyGameWidget.h"
#include "ui/setting/SettingDialog.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/DownloadReason.h"
#include "utils/EmulatorUtil.h"
#include "utils/Handler.h"
#include "utils/LibraryNotice.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/moduleutil.h"
#include "utils/ovtasks.h"
#include "utils/systray.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"

#include <frameless/FramelessHelper.h>
#include <frameless/SurfaceWarmup.h>

#include <helmkit/Minidmp.h>
#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/request_watch.h>
#include <helmkit/strings.h>

#include <QCloseEvent>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>

namespace {

constexpr int kUpdateCheckDelayMs = 5000;
constexpr uint64_t kFirstCatalogueGameId = 1000000;
// The stack's pages, in the navigation column's order.
constexpr int kFeaturedIndex = 0;
constexpr int kClassifyIndex = 1;
constexpr int kMyGameIndex = 2;
constexpr int kDownloadIndex = 3;

// The common dialogs reach the core through these; set before any dialog opens.
void provideDialogServices()
{
    DialogServices& services = dialogServices();
    services.infoToast = [](const QString& text) { AppUtil2::info(text, nullptr); };
    services.clientApiBaseUrl = QString::fromStdString(clientApiBaseUrl);
    services.downloadFolder = [] {
        if (!OvUtil::config)
            return QString();
        std::lock_guard lock(OvUtil::config->mutex);
        return QString::fromStdWString(OvUtil::config->RomPath);
    };
}

// A library that cannot be read or written right now (held by another program,
// read-only) is told once, and the start goes on with what it could do.
void tellLibraryFailure(const std::exception& error, const char* step)
{
    if (!LibraryNotice::report(error))
        SPDLOG_ERROR("{} failed: {}", step, error.what());
}

int64_t largestStoredTaskId()
{
    try {
        return DbUtil::getMaxDownloadTaskId();
    } catch (const std::exception& e) {
        tellLibraryFailure(e, "reading the download list");
        return 0;
    }
}

// A page of the stack inside a frameless scroll area: it fills the stack while the
// window has room for it and scrolls once the window is smaller than the page needs
// (a small screen, a large scale), so no page makes the window wider than the screen.
QScrollArea* scrolling(QWidget* page)
{
    auto* area = new QScrollArea;
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // No Tab stop of its own, where the focus would show nothing: it follows the
    // controls of its page that take the focus.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(page);
    // The page shows the window's background, as it did straight in the stack.
    page->setAutoFillBackground(false);
    return area;
}

QShortcut* windowShortcut(const QKeySequence& keys, QWidget* window)
{
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    return shortcut;
}

} // namespace

struct MainWindow::ChainGuard {
    std::mutex mutex;
    std::atomic<bool> windowAlive{true};
    // The chain's requests, ended together when the window goes.
    const std::shared_ptr<helmkit::RequestGroup> requests = std::make_shared<helmkit::RequestGroup>();
};

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent, Qt::FramelessWindowHint)
    , ui(new Ui::MainWindow)
    , chainGuard(std::make_shared<ChainGuard>())
{
    OvUtil::signalMgr = new SignalMgr(this);
    provideDialogServices();
    ui->setupUi(this);
    setWindowIcon(QIcon(":/icon/orvane.ico"));
    setWindowTitle(trOV("奥凡模拟器"));
    loadingWidget = new LoadingWidget(ui->stack, this);
    loadingWidget->hide();  // it takes the stack's place only while the chain runs
    OvUtil::mainWindow = this;
    installWindowAgent();
    // Before anything can make a download task (the settings dialog that the folder
    // check may open can), so new tasks continue the ids of the stored ones.
    OvUtil::downloadMgr->taskIdCounter = static_cast<int>(largestStoredTaskId());
    // Before the folder check too: a later copy started while its settings dialog is
    // open brings that dialog forward.
    listenForOtherCopies();
    checkRomPath();
    // The clean-up waits for the event loop.
    QTimer::singleShot(0, this, [] { tidyDb(); });
    // Removals cut off by the last run's end are finished, on the removal thread.
    FileRemoval::resumeAtStart();
    initView();
    initSignal();
}

MainWindow::~MainWindow()
{
    endStartupChain();
    delete ui;
}

void MainWindow::endStartupChain()
{
    // The flag goes first, so no further step starts; the cancel ends the running
    // step's request (and refuses its later ones), so the step returns at once; a
    // step holds the guard while it runs, so taking the guard waits for that return.
    chainGuard->windowAlive = false;
    chainGuard->requests->cancel();
    std::lock_guard lock(chainGuard->mutex);
}

void MainWindow::installWindowAgent()
{
    SPDLOG_DEBUG("installWindowAgent");
    framelessHelper = new FramelessHelper(this);
    framelessHelper->setDraggableMargins(3, 3, 3, 3);
    framelessHelper->setTitleBarHeight(ui->tbCtrl->height());
    const QList<QWidget*> buttons{ui->tbCtrl->closeButton(), ui->tbCtrl->maxButton(), ui->tbCtrl->minButton(),
                                  ui->tbSearch, ui->tbGamepadTest, ui->tbAvatar};
    for (QWidget* button : buttons)
        framelessHelper->addExcludeItem(button);
}

void MainWindow::checkRomPath()
{
    std::wstring romPath;
    bool checkUpdate = false;
    {
        std::lock_guard lock(OvUtil::config->mutex);
        romPath = OvUtil::config->RomPath;
        checkUpdate = OvUtil::config->CheckUpdate;
    }
    if (const QString problem = OvUtil::makeLocalGameDirs(); !problem.isEmpty()) {
        SPDLOG_WARN("the download folder {} cannot be used: {}", romPath, problem);
        openSettingsBeforeStart(problem);
        return;
    }
    if (!checkUpdate)
        return;
    QTimer::singleShot(kUpdateCheckDelayMs, this, [this] {
        if (isHidden()) {
            SPDLOG_INFO("hidden, cancel check update");
            return;
        }
        OvUtil::needUpdate(false, this);
    });
}

void MainWindow::openSettingsBeforeStart(const QString& folderProblem)
{
    SettingDialog dialog(this);
    dialog.showFolderProblem(folderProblem);
    // A language or theme change restarts the program; the request is kept and
    // repeated once the program's event loop runs.
    if (execBeforeEventLoop(dialog) == OvUtil::kRestartCode)
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(OvUtil::kRestartCode); });
}

// The clean-up reads the whole library and looks at every emulator's program: with
// a large library that takes a while, so it starts once the window is up, looks on a
// pool thread and makes its changes back on the GUI thread. A library that cannot be
// read or written now leaves it undone, never the start.
void MainWindow::tidyDb()
{
    QThreadPool::globalInstance()->start([] {
        auto plan = std::make_shared<LibraryTidy::Plan>();
        std::exception_ptr failure;
        try {
            *plan = LibraryTidy::find();
        } catch (...) {
            failure = std::current_exception();
        }
        Handler::runInMain([plan, failure] {
            try {
                if (failure)
                    std::rethrow_exception(failure);
                LibraryTidy::apply(*plan);
            } catch (const std::exception& e) {
                tellLibraryFailure(e, "tidying the library");
            }
        });
    });
}

void MainWindow::initView()
{
    SPDLOG_DEBUG("initView");
    ui->stack->removeWidget(ui->pageDownloadMgr);
    ui->stack->insertWidget(kDownloadIndex, scrolling(ui->pageDownloadMgr));
    ui->stack->setCurrentIndex(0);
    ui->wigLeftNav->setCurrentIndex(0);
    ui->tbAvatar->setIcon(QIcon(":/icon/orvane_new.png"));
    ui->tbGamepadTest->setIcon(QIcon(":/icon/ic_gamepad.svg"));
    ui->tbSearch->setIcon(QIcon(":/icon/ic_search.svg"));
}

void MainWindow::initSignal()
{
    SPDLOG_DEBUG("initSignal");
    connect(ui->wigLeftNav, &LeftNavWidget::itemChanged, this, &MainWindow::onLeftNavItemChanged);
    connect(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged, this, &MainWindow::onTaskStatusChanged);
    if (OvUtil::tasks) {
        connect(OvUtil::tasks, &OvTasks::gamepadsChanged, this, [this](int num) {
            ui->tbGamepadTest->count = num;
            ui->tbGamepadTest->update();
        });
    }
    connect(windowShortcut(QKeySequence("Ctrl+Alt+S"), this), &QShortcut::activated, this,
            [this] { userInfo()->on_btnSetting_clicked(); });
    connect(windowShortcut(QKeySequence("Ctrl+Alt+Shift+F"), this), &QShortcut::activated, this,
            &MainWindow::showGameInfoById);
    connect(windowShortcut(QKeySequence("Ctrl+Alt+Shift+Del"), this), &QShortcut::activated, this,
            &MainWindow::clearCacheAndRestart);
}

void MainWindow::initAfterUI()
{
    SPDLOG_DEBUG("initAfterUI");
    featuredPage()->initQr();
    loadingWidget->showLoading(startupChain());
    // Docking the tray icon waits for the desktop; the chain's requests run meanwhile.
    QTimer::singleShot(0, this, [this] { tray(); });
}

CbTask MainWindow::startupChain()
{
    using Step = std::function<int(std::shared_ptr<std::string>)>;
    std::vector<Step> steps{
        &AppUtil2::registerUserIfNeed,
        &EmulatorUtil::updateEmulators,
        [page = featuredPage()](std::shared_ptr<std::string> err) { return page->initData(std::move(err)); },
        [this](std::shared_ptr<std::string> err) { return fetchClassifyFilters(err); },
        &ModuleUtil::loadModules,
    };
    return [steps = std::move(steps), guard = chainGuard]() -> std::pair<int, QString> {
        const helmkit::RequestGroup::Scope requests(guard->requests);
        auto err = std::make_shared<std::string>();
        std::unique_lock lock(guard->mutex, std::defer_lock);
        // Each step runs with the window (and its pages) alive; a window that went
        // meanwhile ends the chain.
        auto windowGone = [&] {
            lock.lock();
            return !guard->windowAlive;
        };
        for (const Step& step : steps) {
            if (windowGone())
                return {0, QString()};
            const int code = step(err);
            lock.unlock();
            if (code != 1)
                return {code, FailureText(QString::fromStdString(*err)).words()};
        }
        if (windowGone())
            return {0, QString()};
        if (OvUtil::tasks) {
            SPDLOG_INFO("gamepad watcher started");
            OvUtil::tasks->start();
        }
        OvUtil::uploadCrashFile();
        return {kLoadedCode, QString::fromStdString(OVHttp::errorText(1))};
    };
}

int MainWindow::fetchClassifyFilters(const std::shared_ptr<std::string>& err)
{
    auto filters = std::make_shared<apifox::GameList>();
    const int result = ClassifyWidget::fetchFilters(*filters, err);
    if (result == 1)
        QMetaObject::invokeMethod(this, [this, filters] { keepClassifyFilters(filters); }, Qt::QueuedConnection);
    return result;
}

void MainWindow::keepClassifyFilters(std::shared_ptr<const apifox::GameList> filters)
{
    classifyFilters = std::move(filters);
    if (classify)
        classify->setFilters(*classifyFilters);
}

FeaturedWidget* MainWindow::featuredPage()
{
    if (!featured) {
        featured = new FeaturedWidget;
        placePage(featured, kFeaturedIndex, "pageFeatured");
    }
    return featured;
}

ClassifyWidget* MainWindow::classifyPage()
{
    if (!classify) {
        classify = new ClassifyWidget;
        if (classifyFilters)
            classify->setFilters(*classifyFilters);
        placePage(classify, kClassifyIndex, "pageClassify");
    }
    return classify;
}

MyGameWidget* MainWindow::myGamePage()
{
    if (!myGame) {
        myGame = new MyGameWidget;
        placePage(myGame, kMyGameIndex, "pageMyGame");
    }
    return myGame;
}

void MainWindow::placePage(QWidget* page, int index, const char* name)
{
    QWidget* standIn = ui->stack->widget(index);
    const bool shown = ui->stack->currentWidget() == standIn;
    page->setObjectName(QString::fromLatin1(name));
    QScrollArea* holder = scrolling(page);
    ui->stack->insertWidget(index, holder);
    if (shown)
        ui->stack->setCurrentWidget(holder);
    ui->stack->removeWidget(standIn);
    delete standIn;
}

void MainWindow::showGameInfoById()
{
    const QString text = InputDialog::getText(this, tr("查看游戏信息"), tr("请输入游戏ID"), QLineEdit::Normal, QString());
    bool isNumber = false;
    const qulonglong id = text.trimmed().toULongLong(&isNumber, 10);
    if (isNumber && id >= kFirstCatalogueGameId)
        OvUtil::showGameInfo(id, this);
}

void MainWindow::clearCacheAndRestart()
{
    if (clearingCache || !ProgramEnd::confirm(this, ProgramEnd::Kind::Restart))
        return;
    clearingCache = true;
    SPDLOG_INFO("clear cache");
    FileRemoval::Job job;
    job.emptied = {OvUtil::tmpDir, OvUtil::cacheDir};
    FileRemoval::run(std::move(job), this, [](const FileRemoval::Outcome& outcome) {
        // The program's end stopped it first: no restart on top of that end.
        if (!outcome.finished)
            return;
        if (!outcome.complete)
            SPDLOG_WARN("the cache was not wholly cleared; the program restarts all the same");
        QCoreApplication::exit(OvUtil::kRestartCode);
    });
}

void MainWindow::onLeftNavItemChanged(int index)
{
    if (index == kClassifyIndex)
        classifyPage();
    else if (index == kMyGameIndex)
        myGamePage();
    ui->stack->setCurrentIndex(index);
    {
        std::lock_guard lock(OvUtil::config->mutex);
        OvUtil::config->LeftNavIndex = index;
    }
    switch (index) {
    case kClassifyIndex:
        classify->initIfNeed();
        break;
    case kMyGameIndex:
        myGame->initIfNeed();
        break;
    case kDownloadIndex:
        ui->pageDownloadMgr->initIfNeed();
        break;
    default:
        break;
    }
}

void MainWindow::onTaskStatusChanged(DownloadInfo info)
{
    if (info.status == FAILED && !info.reason.empty())
        AppUtil2::error(tr("“%1”下载失败。%2").arg(QString::fromStdWString(info.name), DownloadReason::words(info.reason)),
                        nullptr);
}

Systray* MainWindow::tray()
{
    if (!systray) {
        systray = new Systray(this);
        connect(systray, &Systray::quitAsked, this, &MainWindow::quitFromTray);
    }
    return systray;
}

UserInfoWidget* MainWindow::userInfo()
{
    if (!userInfoWidget)
        userInfoWidget = new UserInfoWidget(this);
    return userInfoWidget;
}

void MainWindow::on_tbAvatar_clicked()
{
    UserInfoWidget* popup = userInfo();
    if (popup->isVisible())
        return;
    const int x = ui->tbAvatar->width() / 2 - popup->width() / 2 + ui->tbAvatar->x() + ui->wigLeftNav->width();
    popup->move(mapToGlobal(QPoint(x, ui->wigTitleBar->height())));
    popup->refresh();
    popup->setFocus(Qt::OtherFocusReason);
}

void MainWindow::on_tbGamepadTest_clicked()
{
    GamepadTestDialog dialog(this);
    dialog.exec();
}

void MainWindow::on_tbSearch_clicked()
{
    ui->wigLeftNav->setCurrentIndex(kClassifyIndex);
    classifyPage()->focusKeyword();
}

void MainWindow::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (!firstFramePainted) {
        firstFramePainted = true;
        // The next turn of the event loop, once the frame is out.
        QTimer::singleShot(0, this, &MainWindow::initAfterUI);
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    setAttribute(Qt::WA_Mapped);
    if (!placed) {
        placed = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            // Centred in the available area, whose offset keeps the window off a
            // panel at the top or the left of the screen.
            const QRect area = screen->availableGeometry();
            int width = 0;
            int height = 0;
            bool maximized = false;
            {
                std::lock_guard lock(OvUtil::config->mutex);
                width = std::min(area.width(), OvUtil::config->W);
                height = std::min(area.height(), OvUtil::config->H);
                maximized = OvUtil::config->Maximized;
            }
            resize(width, height);
            move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
            if (maximized)
                showMaximized();
            frameless::readySurfaceForMaximise(this);
        }
    }
    QMainWindow::showEvent(event);
}

void MainWindow::keepWindowSettings()
{
    std::lock_guard lock(OvUtil::config->mutex);
    // Before the first show the window has only its form's size.
    if (placed) {
        const QSize size = isMaximized() ? normalGeometry().size() : this->size();
        OvUtil::config->W = size.width();
        OvUtil::config->H = size.height();
        OvUtil::config->Maximized = isMaximized();
    }
    OvUtil::config->save();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    keepWindowSettings();
    bool toTray = false;
    {
        std::lock_guard lock(OvUtil::config->mutex);
        toTray = OvUtil::config->IsTray;
    }
    if (toTray) {
        if (tray()->hideWindow() && firstHide) {
            tray()->showMessage(tr("提示"), tr("已最小化到托盘"), QSystemTrayIcon::NoIcon, 1000);
            firstHide = false;
        }
        event->ignore();
        return;
    }
    // A close while the game ends waits for that; the close that follows it was
    // confirmed already.
    if (gameEnd == GameEnd::Ending
        || (gameEnd == GameEnd::None && !ProgramEnd::confirm(this, ProgramEnd::Kind::Quit))) {
        event->ignore();
        return;
    }
    if (OvUtil::tasks)
        OvUtil::tasks->stop();
    if (gameEnd == GameEnd::None && endGameBeforeClosing()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::endGameBeforeClosing()
{
    if (!OvUtil::gameRunning())
        return false;
    gameEnd = GameEnd::Ending;
    QPointer<MainWindow> self(this);
    QThreadPool* pool = OvUtil::threadPool ? OvUtil::threadPool : QThreadPool::globalInstance();
    pool->start(helmkit::withCrashStack([self] {
        OvUtil::terminateGameProcess();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] {
            if (!self)
                return;
            self->gameEnd = GameEnd::Ended;
            self->close();
        }, Qt::QueuedConnection);
    }));
    return true;
}

void MainWindow::quitFromTray()
{
    // The window may be hidden in the tray: the question then stands on its own.
    if (ProgramEnd::confirm(isVisible() ? this : nullptr, ProgramEnd::Kind::Quit))
        QCoreApplication::exit(0);
}
