// The main window's start-up against the demo service: the chain behind the loading
// placeholder, its failure page and retry, and what a first start stores.

#include "app_fixture.h"

#include "ui/featured/FeaturedWidget.h"
#include "ui/loading/LoadingWidget.h"
#include "ui/mainwindow/MainWindow.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/systray.h"

#include <helmkit/strings.h>

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using mainwindowtest::waitFor;

class StartupChain : public mainwindowtest::AppTest {
protected:
    static bool showsHomePage(const MainWindow& window)
    {
        const auto* stack = window.findChild<QStackedWidget*>("stack");
        return stack->isVisible() && stack->currentIndex() == 0;
    }
    static QString failureText(const MainWindow& window)
    {
        const auto* placeholder = window.findChild<LoadingWidget*>();
        if (!placeholder->isVisible())
            return {};
        const auto* page = placeholder->findChild<QLabel*>("lblTimerout");
        return page->isVisible() ? page->text() : QString();
    }
};

TEST_F(StartupChain, FirstStartRegistersAndShowsTheHomePage)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(waitForHomePage(window)) << failureText(window).toStdString();

    const Config stored(OvUtil::configPath);
    EXPECT_FALSE(stored.Uid.empty());
    ASSERT_FALSE(stored.Ticket.empty());
    struct stat info {};
    ASSERT_EQ(::stat(helmkit::wideToUtf8(OvUtil::configPath).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600);
    EXPECT_EQ(logText().find(helmkit::wideToUtf8(stored.Ticket)), std::string::npos);
    EXPECT_EQ(logLines("gamepad watcher started"), 1);
}

TEST_F(StartupChain, FailedRegistrationShowsItsErrorAndRetryRecovers)
{
    misbehave({{"fail", {{"/clientapi/", 500}}}});
    MainWindow window;
    window.show();
    ASSERT_TRUE(waitFor([&] { return !failureText(window).isEmpty(); }));
    EXPECT_EQ(failureText(window), QStringLiteral("服务器出错了，请稍后重试（HTTP 500）"));
    EXPECT_FALSE(showsHomePage(window));
    EXPECT_EQ(logLines("gamepad watcher started"), 0);

    misbehave(nlohmann::json::object());
    window.findChild<LoadingWidget*>()->findChild<QPushButton*>("btnTry2")->click();
    ASSERT_TRUE(waitForHomePage(window)) << failureText(window).toStdString();
    EXPECT_FALSE(Config(OvUtil::configPath).Ticket.empty());
    EXPECT_EQ(logLines("gamepad watcher started"), 1);
}

// What the first frame does not need (the home page, the tray icon, the chain and
// the gamepad watcher it starts) waits until that frame is out: the event-loop turn
// after the first paint still finds none of it, however long the window took to
// come on the screen after it was built.
TEST_F(StartupChain, WaitsForTheFirstFrame)
{
    struct AfterFirstPaint : QObject {
        bool seen = false;
        bool homePageBuilt = true;
        bool trayMade = true;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && !seen) {
                seen = true;
                QTimer::singleShot(0, this, [this, watched] {
                    homePageBuilt = watched->findChild<FeaturedWidget*>() != nullptr;
                    trayMade = watched->findChild<Systray*>() != nullptr;
                });
            }
            return false;
        }
    } afterFirstPaint;
    MainWindow window;
    window.installEventFilter(&afterFirstPaint);
    // A slow start: the window is shown well after it was built.
    QThread::msleep(50);
    window.show();
    ASSERT_TRUE(waitForHomePage(window)) << failureText(window).toStdString();
    ASSERT_TRUE(afterFirstPaint.seen);
    EXPECT_FALSE(afterFirstPaint.homePageBuilt);
    EXPECT_FALSE(afterFirstPaint.trayMade);
    EXPECT_NE(window.findChild<Systray*>(), nullptr);
}

// With CheckUpdate on, the update check runs 5 s after construction, unless the
// window is hidden by then (closed to the tray), which only logs.
class UpdateCheckAtStart : public StartupChain, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdateCheckAtStart, IsCancelledOnlyForAHiddenWindow)
{
    const bool shown = GetParam();
    OvUtil::config->CheckUpdate = true;
    MainWindow window;
    if (shown)
        window.show();
    // The check has run once the hidden window logged that it cancels it, or the shown
    // one asked the update host (which fails with a toast: no https on the plain port).
    ASSERT_TRUE(waitFor([&] {
        return logLines("hidden, cancel check update") > 0 || !window.findChildren<QWidget*>("QtToast").isEmpty();
    }));
    EXPECT_EQ(logLines("hidden, cancel check update"), shown ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Window, UpdateCheckAtStart, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Shown" : "Hidden"); });

} // namespace
