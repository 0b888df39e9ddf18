/*
 * Tests how MainWindow saves its size and decides whether a close goes through, depending on the
 * tray setting and on the download work that is running. The fixture builds the OvUtil globals
 * that the window reads (config, download manager), the database, the image loader and the HTTP
 * setup. It tears them down only after pooled jobs finish. Close-during-download cases queue a
 * task first. They register an onModal handler that reads and answers the question box while
 * window.close() is blocked in it.
 */
#include "db/DbUtil.h"
#include "ui/mainwindow/MainWindow.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"

#include "modal.h"
#include "support/isolated_home.h"

#include <helmkit/strings.h>

#include <pixmill/ImageLoader.h>

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

class MainWindowTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        // Each test gets a config file inside its own isolated home.
        OvUtil::config = new Config(helmkit::utf8ToWide((home() / "orvane.cfg").string()));
        // A usable download folder, so that no settings dialog opens at construction.
        std::filesystem::create_directories(home() / "Games");
        OvUtil::config->RomPath = helmkit::utf8ToWide((home() / "Games").string());
        DbUtil::init(helmkit::utf8ToWide((home() / "orvane.db").string()));
        OvUtil::downloadMgr = new DownloadMgr;
        ImageLoader::init();  // the home page asks for its QR picture
        // The start-up chain, when a test lets it run, meets a service that is not there.
        OVHttp::setup({helmkit::utf8ToWide((home() / "cache").string()), OvUtil::config, nullptr, {}, "1.0.0", ""});
        clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = "http://127.0.0.1:9";
    }

    void TearDown() override
    {
        // Waits so that no pooled job started by the window is still running while the globals
        // below are deleted.
        QThreadPool::globalInstance()->waitForDone();
        // Empties the HTTP setup that still refers to the config deleted just after.
        OVHttp::setup({});
        delete OvUtil::downloadMgr;
        OvUtil::downloadMgr = nullptr;
        delete OvUtil::config;
        OvUtil::config = nullptr;
        // The window lives on the test's stack, so this pointer is only cleared, not deleted.
        OvUtil::mainWindow = nullptr;
        IsolatedHome::TearDown();
    }
};

TEST_F(MainWindowTest, CloseSavesTheWindowSize)
{
    MainWindow window;
    EXPECT_EQ(OvUtil::mainWindow, &window);
    window.show();
    window.resize(1000, 700);

    EXPECT_TRUE(window.close());

    // A fresh Config read from the file shows that close wrote the size to disk and not only to
    // memory.
    const Config saved(OvUtil::config->file);
    EXPECT_EQ(saved.W, 1000);
    EXPECT_EQ(saved.H, 700);
    EXPECT_FALSE(saved.Maximized);
}

TEST_F(MainWindowTest, CloseWithTheTraySettingOnlyTakesTheWindowOffScreen)
{
    // Set before construction, since the window reads it from the config.
    OvUtil::config->IsTray = true;
    MainWindow window;
    window.show();

    // A second close checks that the first left the window in a state where closing is still
    // refused.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_FALSE(window.close()) << "close " << attempt;
        if (QSystemTrayIcon::isSystemTrayAvailable()) {
            EXPECT_FALSE(window.isVisible());
        } else {
            // A window hidden without a tray could not be found again.
            EXPECT_TRUE(window.isVisible());
            EXPECT_TRUE(window.isMinimized());
        }
    }
}

// Dismiss rejects the dialog itself instead of clicking one of its buttons.
enum class Answer { Ok, Cancel, Dismiss };

// What the download manager works on: a task of that kind in that state, as the
// worker leaves it while it runs.
void workOn(int itemType, int status, const wchar_t* name)
{
    auto task = std::make_shared<DownloadTask>();
    task->id = 3;
    task->name = name;
    task->status = status;
    auto item = std::make_shared<tagDownloadTaskItem>();
    item->type = itemType;
    task->items.push_back(item);
    // Queued before the window is built, so the close finds the task running.
    OvUtil::downloadMgr->appendTasks({task});
}

struct DownloadCase {
    const char* name;
    int itemType;
    int status;
    const char* stopped;  // what the question says stops
    Answer answer;
    bool closes;
};

class MainWindowCloseDuringDownload : public MainWindowTest,
                                      public ::testing::WithParamInterface<DownloadCase> {};

// While work runs, the close asks first, saying what stops; Cancel is the default, and
// only OK closes.
TEST_P(MainWindowCloseDuringDownload, AsksAndOnlyOkCloses)
{
    const DownloadCase& c = GetParam();
    workOn(c.itemType, c.status, L"深海突击队");
    MainWindow window;
    window.show();
    QString question;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Registered before close(), because close() blocks inside the modal question until the
    // handler answers it.
    onModal([&](QWidget* modal) {
        auto* box = modal->findChild<QMessageBox*>();
        ASSERT_NE(box, nullptr);
        question = box->text();
        // Turns the default button back into its standard value so it can be compared with Cancel.
        defaultButton = box->standardButton(box->defaultButton());
        switch (c.answer) {
        case Answer::Ok: box->button(QMessageBox::Ok)->click(); break;
        case Answer::Cancel: box->button(QMessageBox::Cancel)->click(); break;
        case Answer::Dismiss: qobject_cast<QDialog*>(modal)->reject(); break;
        }
    });

    EXPECT_EQ(window.close(), c.closes);
    EXPECT_TRUE(question.startsWith(QString::fromUtf8(c.stopped))) << question.toStdString();
    EXPECT_TRUE(question.endsWith(QStringLiteral("确认退出？"))) << question.toStdString();
    EXPECT_EQ(defaultButton, QMessageBox::Cancel);
    // A close that goes through hides the window; a refused one leaves it shown.
    EXPECT_EQ(window.isVisible(), !c.closes);
}

// Shared by the GAME cases whether waiting, downloading or unpacking; installing cases name the
// task in their own text.
constexpr const char* kDownloadStops = "下载任务还未完成：软件关闭后下载会暂停";

INSTANTIATE_TEST_SUITE_P(
    Answers, MainWindowCloseDuringDownload,
    ::testing::Values(DownloadCase{"Ok", GAME, DOWNLOADING, kDownloadStops, Answer::Ok, true},
                      DownloadCase{"Cancel", GAME, DOWNLOADING, kDownloadStops, Answer::Cancel, false},
                      DownloadCase{"Dismissed", GAME, DOWNLOADING, kDownloadStops, Answer::Dismiss, false},
                      DownloadCase{"Waiting", GAME, IDLE, kDownloadStops, Answer::Cancel, false},
                      DownloadCase{"Unpacking", GAME, UNZIPING, kDownloadStops, Answer::Cancel, false},
                      DownloadCase{"ModuleInstalling", MODULE, INSTALLING, "组件【深海突击队】正在安装：软件关闭会中断安装",
                                   Answer::Cancel, false},
                      DownloadCase{"GamesModuleInstalling", GAME, INSTALLING,
                                   "“深海突击队”所需的组件正在安装：软件关闭会中断安装", Answer::Cancel, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Work that is over, or that the user stopped, holds nothing up: the close asks nothing.
TEST_F(MainWindowTest, CloseAsksNothingWhenNoWorkRuns)
{
    for (const int status : {PAUSE, FAILED, FINISHED}) {
        SCOPED_TRACE(taskStatusName(status));
        workOn(GAME, status, L"已停下");
        MainWindow window;
        window.show();
        EXPECT_TRUE(window.close());
        delete OvUtil::downloadMgr;
        // A fresh manager per status, so the stopped task of the previous round is not queued as
        // well.
        OvUtil::downloadMgr = new DownloadMgr;
    }
}

TEST_F(MainWindowTest, NewDownloadTasksContinueTheStoredIds)
{
    db::DownloadTask stored;
    stored.id = 41;
    DbUtil::storage()->replace(stored);
    MainWindow window;
    // The counter takes up the highest stored id, 41, when the window is built.
    EXPECT_EQ(OvUtil::downloadMgr->taskIdCounter, 41);
}

} // namespace
