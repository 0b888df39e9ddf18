// The navigation column, the user popup and dialogs run before the event loop.

#include "modal.h"

#include "ui/mainwindow/EarlyDialog.h"
#include "ui/mainwindow/LeftNavWidget.h"
#include "ui/mainwindow/UserInfoWidget.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"

#include "support/isolated_home.h"
#include "support/main_loop.h"

#include <helmkit/strings.h>

#include <widgetkit/KeyboardFocus.h>
#include <widgetkit/QtToolButtonRedDot.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QResource>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// Before each test, the OvUtil globals that the widgets read are pointed at a config file in an
// isolated home and at a fresh DownloadMgr.
class NavTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        // The theme's resource file is registered, because the icon checks below compare against
        // theme icons; without it those checks have only blank pictures.
        QResource::registerResource(QCoreApplication::applicationDirPath() + "/theme/ov_night.rcc");
        // configPath is set before Config is built, because the tests later open a second Config
        // on the same path to see what was written to disk.
        OvUtil::configPath = helmkit::utf8ToWide((home() / "orvane.cfg").string());
        OvUtil::config = new Config(OvUtil::configPath);
        OvUtil::downloadMgr = new DownloadMgr;
    }
    void TearDown() override
    {
        // Objects are deleted in the reverse order of creation, and each global is set to null, so
        // that no later test reaches a deleted object.
        delete OvUtil::downloadMgr;
        OvUtil::downloadMgr = nullptr;
        delete OvUtil::config;
        OvUtil::config = nullptr;
        IsolatedHome::TearDown();
    }

    template <class T>
    static T* child(const QWidget& widget, const char* name)
    {
        return widget.findChild<T*>(QString::fromLatin1(name));
    }
    // A QIcon cannot be compared by value, so each icon is drawn at 40x40 and the images are
    // compared; two icons from one file give equal images.
    static QImage picture(const QIcon& icon) { return icon.pixmap(QSize(40, 40)).toImage(); }
};

TEST_F(NavTest, ChoosingAPageChecksItsIconAndReportsItEveryTime)
{
    LeftNavWidget nav;
    QSignalSpy chosen(&nav, &LeftNavWidget::itemChanged);
    // Choosing the same index twice must still emit itemChanged twice, so the spy counts 2 and the
    // second signal carries index 1.
    nav.setCurrentIndex(1);
    nav.setCurrentIndex(1);

    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(1).at(0).toInt(), 1);
    EXPECT_TRUE(child<QToolButton>(nav, "btnClassify")->isChecked());
    const std::pair<const char*, const char*> icons[] = {
        {"btnChoiceness", ":/icon/ic_choiceness.svg"},
        {"btnClassify", ":/icon/ic_classify_checked.svg"},
        {"btnMyGame", ":/icon/ic_mygame.svg"},
        {"btnDownloadMgr", ":/icon/ic_download2.svg"},
    };
    for (const auto& [button, icon] : icons)
        EXPECT_EQ(picture(child<QToolButton>(nav, button)->icon()), picture(QIcon(icon))) << button;
}

TEST_F(NavTest, FoldingShowsIconsOnlyAndIsStoredAtOnce)
{
    LeftNavWidget nav;
    nav.show();
    auto* fold = child<QToolButton>(nav, "tbFold");

    // One click gives icon-only buttons, hides the title and version, sets the width to 100 and
    // stores the fold at once; a second click gives back the text and a width of 200.
    fold->click();
    EXPECT_EQ(child<QToolButton>(nav, "btnMyGame")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(child<QLabel>(nav, "lblTitle")->isVisible());
    EXPECT_FALSE(child<QLabel>(nav, "lblVersion")->isVisible());
    EXPECT_EQ(nav.width(), 100);
    EXPECT_EQ(picture(fold->icon()), picture(QIcon(":/icon/ic_unfold.svg")));
    EXPECT_TRUE(Config(OvUtil::configPath).LeftNavFolded);

    fold->click();
    EXPECT_EQ(child<QToolButton>(nav, "btnMyGame")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_TRUE(child<QLabel>(nav, "lblTitle")->isVisible());
    EXPECT_EQ(nav.width(), 200);
    EXPECT_EQ(picture(fold->icon()), picture(QIcon(":/icon/ic_fold.svg")));
    EXPECT_FALSE(Config(OvUtil::configPath).LeftNavFolded);
}

TEST_F(NavTest, StoredFoldingTakesEffectAfterTheFirstTurnOfTheEventLoop)
{
    // The stored fold is not applied in the constructor: the buttons keep their text until the
    // first processEvents runs what the widget queued.
    OvUtil::config->LeftNavFolded = true;
    LeftNavWidget nav;
    EXPECT_EQ(child<QToolButton>(nav, "btnMyGame")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QToolButton>(nav, "btnMyGame")->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

struct BadgeCase {
    const char* name;
    // theme is the value of Config::Theme, where 0 follows the system and gets the dark colour
    // here.
    int theme;
    const char* numberColour;
};

class NavBadge : public NavTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(NavBadge, CountsTheTasksToDoInTheThemesColour)
{
    OvUtil::config->Theme = GetParam().theme;
    LeftNavWidget nav;
    auto* badge = child<QtToolButtonRedDot>(nav, "btnDownloadMgr");
    EXPECT_EQ(badge->textColor, QColor(GetParam().numberColour));
    EXPECT_EQ(badge->dotColor, QColor(Qt::transparent));

    // The badge shows whatever count DownloadMgr emits in itemsChanged, with a transparent dot; 0
    // brings it back to empty.
    emit OvUtil::downloadMgr->itemsChanged(3);
    EXPECT_EQ(badge->count, 3);
    emit OvUtil::downloadMgr->itemsChanged(0);
    EXPECT_EQ(badge->count, 0);
}

INSTANTIATE_TEST_SUITE_P(Themes, NavBadge,
                         ::testing::Values(BadgeCase{"Light", 1, "#35384D"}, BadgeCase{"Dark", 2, "#9B9B9B"},
                                           BadgeCase{"FollowTheSystem", 0, "#9B9B9B"}),
                         [](const auto& info) { return std::string(info.param.name); });

class UserPopup : public NavTest {
protected:
    void SetUp() override
    {
        NavTest::SetUp();
        // Handler::init runs and a shown 800x600 window becomes OvUtil::mainWindow before any
        // popup is built; TearDown clears that global before the widget goes away.
        Handler::init();
        window.resize(800, 600);
        window.show();
        OvUtil::mainWindow = &window;
    }
    void TearDown() override
    {
        OvUtil::mainWindow = nullptr;
        NavTest::TearDown();
    }
    QWidget window;
};

TEST_F(UserPopup, ShowsTheDeviceIdAndHidesOnEscape)
{
    UserInfoWidget popup(&window);
    EXPECT_FALSE(popup.isVisible());
    // The popup stays hidden until refresh fills it and shows it with the device id as the user
    // name.
    popup.refresh();
    ASSERT_TRUE(popup.isVisible());
    EXPECT_EQ(child<QLabel>(popup, "lblUsername")->text(), QString::fromStdWString(AppUtil2::getDeviceId()));

    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(UserPopup, CopiesExactlyTheUserName)
{
    UserInfoWidget popup(&window);
    popup.refresh();
    // The clipboard must hold the label's text exactly, with nothing added.
    child<QToolButton>(popup, "tbCopyUsername")->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(QClipboard::Clipboard), child<QLabel>(popup, "lblUsername")->text());
}

// From the keyboard: Tab goes from the popup to its entries and keeps it open, and
// Enter opens the entry Tab reached.
TEST_F(UserPopup, TabReachesItsEntriesAndEnterOpensOne)
{
    keyboardfocus::install();
    UserInfoWidget popup(&window);
    popup.refresh();
    popup.setFocus(Qt::OtherFocusReason);
    QApplication::setActiveWindow(&popup);
    auto* about = child<QToolButton>(popup, "btnAbout");
    // Up to 20 Tab presses go to whatever has the focus and stop once btnAbout has it; the limit
    // ends the loop if the focus chain never gets there.
    for (int press = 0; press < 20 && !about->hasFocus(); ++press)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &popup, Qt::Key_Tab);
    ASSERT_TRUE(about->hasFocus()) << "Tab does not reach the entries";
    EXPECT_TRUE(popup.isVisible()) << "Tab closed the popup";

    bool opened = false;
    // The handler closes AboutDialog with its title-bar close button so that the modal loop ends
    // and the key press returns.
    onModalOfClass("AboutDialog", [&](QWidget* modal) {
        opened = true;
        titleBarCloseButton(modal)->click();
    });
    QTest::keyClick(about, Qt::Key_Return);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(popup.isVisible());
}

// Each entry of the popup has a picture of its own, so that the entries read apart at
// a glance.
TEST_F(UserPopup, EveryEntryHasItsOwnIcon)
{
    UserInfoWidget popup(&window);
    const QImage help = picture(child<QToolButton>(popup, "btnHelp")->icon());
    // A transparent image of the help icon's size and format shows whether the theme loaded; after
    // that, every pair of entries with an icon must differ, and entries without an icon are
    // skipped.
    QImage blank(help.size(), help.format());
    blank.fill(Qt::transparent);
    ASSERT_NE(help, blank) << "the theme's icons are not there";
    const QList<QToolButton*> entries = popup.findChildren<QToolButton*>();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        for (qsizetype j = i + 1; j < entries.size(); ++j) {
            if (entries[i]->icon().isNull() || entries[j]->icon().isNull())
                continue;
            EXPECT_NE(picture(entries[i]->icon()), picture(entries[j]->icon()))
                << entries[i]->objectName().toStdString() << " and " << entries[j]->objectName().toStdString();
        }
    }
}

// A dialog that asks for a restart (773) while it runs, as the settings dialog does
// after a language change, and then closes.
// An exit asked for outside the main loop stays asked for until the main loop runs
// (as it does in the program right after these dialogs), so each case uses it up.
class EarlyDialog : public ::testing::Test {
protected:
    // Running the main loop until nothing asks to end uses up an exit that is still pending, so it
    // does not carry over into the next test.
    void TearDown() override { testsupport::runMainLoopUntilNothingAsksToEnd(); }
};

TEST_F(EarlyDialog, KeepsAnExitAskedForBeforeTheEventLoopRuns)
{
    QDialog dialog;
    // A zero-delay timer fires inside the dialog's own loop, so exit(773) is asked for before the
    // main loop runs and must come back from execBeforeEventLoop.
    QTimer::singleShot(0, &dialog, [&dialog] {
        QCoreApplication::exit(773);
        dialog.accept();
    });
    EXPECT_EQ(execBeforeEventLoop(dialog), 773);
}

TEST_F(EarlyDialog, ClosingWithoutAnExitGivesNone)
{
    QDialog dialog;
    // Rejecting without asking for an exit makes execBeforeEventLoop return -1.
    QTimer::singleShot(0, &dialog, &QDialog::reject);
    EXPECT_EQ(execBeforeEventLoop(dialog), -1);
}

} // namespace
