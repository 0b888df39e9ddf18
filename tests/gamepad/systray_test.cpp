/*
 * Checks the tray icon's menu, its tooltip and which ways of using it bring a hidden window back,
 * against a real QWidget owned by the fixture. Each wake case hides the window, acts through the
 * icon, a balloon click or the first menu entry, then compares whether the window is visible and
 * not minimised with the case's expected flag. The quit entry is checked to emit quitAsked once,
 * without ending the event loop it runs in.
 */
#include "utils/systray.h"

#include <QAction>
#include <QEventLoop>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

class SystrayTest : public ::testing::Test {
public:  // the case table below acts on the fixture
    QWidget window;
    Systray* tray = new Systray(&window);

    QAction* menuEntry(int index) { return tray->contextMenu()->actions().at(index); }

    // Visibility alone is not enough: a minimised window counts as not shown, so the restore test
    // can tell a minimised window from a restored one.
    bool windowShown() const { return window.isVisible() && !window.isMinimized(); }
};

TEST_F(SystrayTest, MenuOffersShowThenQuit)
{
    ASSERT_NE(tray->contextMenu(), nullptr);
    const QList<QAction*> actions = tray->contextMenu()->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("显示"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("退出"));
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Orvane"));
}

struct WakeCase {
    const char* name;
    std::function<void(SystrayTest&, Systray&)> act;
    bool shows;
};

class SystrayWake : public SystrayTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(SystrayWake, OnlyAClickTheBalloonOrShowBringsTheWindowBack)
{
    window.hide();
    GetParam().act(*this, *tray);
    EXPECT_EQ(windowShown(), GetParam().shows);
}

// Calls the slot directly, so the cases need neither a real tray nor real mouse events.
void activate(Systray& tray, QSystemTrayIcon::ActivationReason reason)
{
    tray.onIconActivated(reason);
}

// Only three cases expect the window back: a single click, a balloon click and entry 0. Double,
// middle, right and unknown activations must leave it hidden.
const WakeCase kWakeCases[] = {
    {"Click", [](SystrayTest&, Systray& t) { activate(t, QSystemTrayIcon::Trigger); }, true},
    {"BalloonClick", [](SystrayTest&, Systray& t) { emit t.messageClicked(); }, true},
    {"ShowEntry", [](SystrayTest& f, Systray&) { f.menuEntry(0)->trigger(); }, true},
    {"DoubleClick", [](SystrayTest&, Systray& t) { activate(t, QSystemTrayIcon::DoubleClick); }, false},
    {"MiddleClick", [](SystrayTest&, Systray& t) { activate(t, QSystemTrayIcon::MiddleClick); }, false},
    {"RightClick", [](SystrayTest&, Systray& t) { activate(t, QSystemTrayIcon::Context); }, false},
    {"Unknown", [](SystrayTest&, Systray& t) { activate(t, QSystemTrayIcon::Unknown); }, false},
};

INSTANTIATE_TEST_SUITE_P(Ways, SystrayWake, ::testing::ValuesIn(kWakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystrayTest, ShowEntryRestoresAMinimisedWindow)
{
    window.showMinimized();
    menuEntry(0)->trigger();
    EXPECT_TRUE(windowShown());
}

TEST_F(SystrayTest, WithoutATrayHidingMinimisesInstead)
{
    // The check only means something without a tray, because where one exists hiding may really
    // hide the window.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        GTEST_SKIP() << "this desktop has a tray";
    window.show();
    EXPECT_FALSE(tray->hideWindow());
    EXPECT_TRUE(window.isVisible()) << "a hidden window could not be found again";
    EXPECT_TRUE(window.isMinimized());
}

// The quit is the main window's to carry out: the entry asks for it and ends nothing.
TEST_F(SystrayTest, QuitEntryAsksTheWindowToQuit)
{
    int asked = 0;
    QObject::connect(tray, &Systray::quitAsked, [&asked] { ++asked; });
    QEventLoop loop;
    // The entry is triggered from inside the loop, so a quit that ended the application would end
    // exec() early with some code other than 99. The second timer exits with 99 after 200 ms.
    QTimer::singleShot(0, [this] { menuEntry(1)->trigger(); });
    QTimer::singleShot(200, &loop, [&loop] { loop.exit(99); });
    EXPECT_EQ(loop.exec(), 99);
    EXPECT_EQ(asked, 1);
}

} // namespace
