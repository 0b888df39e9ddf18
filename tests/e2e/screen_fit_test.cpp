// The main window on a small screen and at large scales, in both languages: every page
// shown, the window maximised and restored on it, and the window never larger than the
// screen's available area, so its close button stays in reach; what lies below the
// window's height (the navigation's last entries, its fold button, the search page's
// pager) is reached with the mouse wheel. Run on a screen of the size
// ORVANE_TEST_SCREEN gives (tests/e2e/CMakeLists.txt); screenshots land in the build
// folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/shown_text.h"

#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

using e2e::isVisible;

QRect rectOf(const QJsonObject& geometry)
{
    return {geometry["x"].toInt(), geometry["y"].toInt(), geometry["w"].toInt(), geometry["h"].toInt()};
}

std::string describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

struct FitCase {
    const char* name;
    const char* scale;  // QT_SCALE_FACTOR
    int language;       // 1 Chinese, 2 English
    int theme;          // 1 light, 2 dark
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << c.name;
}

// The window's pages and the navigation buttons that show them.
struct Page {
    const char* button;
    const char* page;
};

constexpr Page kPages[] = {{"btnChoiceness", "pageFeatured"},
                           {"btnClassify", "pageClassify"},
                           {"btnMyGame", "pageMyGame"},
                           {"btnDownloadMgr", "pageDownloadMgr"}};

// Whole in sight: covered by nothing and cut by nothing around it.
bool wholeInSight(const QJsonObject& widget)
{
    return isVisible(widget) && rectOf(widget["shown"].toObject()) == rectOf(widget);
}

class ScreenFit : public e2e::ProgramTest, public ::testing::WithParamInterface<FitCase> {
protected:
    void SetUp() override
    {
        e2e::ProgramTest::SetUp();
        if (IsSkipped())
            return;
        const FitCase& c = GetParam();
        std::filesystem::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg")
            << "[Set]\nNextLang=" << c.language << "\nTheme=" << c.theme << "\nCheckUpdate=0\n";
    }

    // Starts the program at the case's scale and waits for the home page.
    void start()
    {
        QProcessEnvironment env;
        env.insert("QT_SCALE_FACTOR", GetParam().scale);
        ASSERT_TRUE(orvane.start(env));
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
        available = rectOf(orvane.request("screen"));
        ASSERT_FALSE(available.isEmpty());
    }

    // The visible top-level window of the class, as the automation socket lists it.
    QJsonObject windowEntry(const QString& className)
    {
        for (const QJsonValue& window : orvane.request("windows")["windows"].toArray()) {
            if (window["class"].toString() == className)
                return window.toObject();
        }
        return {};
    }

    QRect windowOf(const QString& className) { return rectOf(windowEntry(className)); }

    // Turns the mouse wheel over the scroll area `over`, at its right edge (over its own
    // scroll bar, where the wheel scrolls that area and no list inside it), towards
    // `target`, until the target lies whole in sight on the screen, as a user scrolls to
    // it; whether it got there.
    bool wheelIntoSight(const QString& over, const QString& target)
    {
        // The pointer moves in the screen's pixels, the program's units times the scale.
        const double ratio = orvane.request("screen")["ratio"].toDouble();
        const QRect area = rectOf(orvane.widget(over)) & available;
        const QPoint pointer(area.right() - 2, area.center().y());
        for (int turn = 0; turn < 40; ++turn) {
            const QJsonObject widget = orvane.widget(target);
            if (wholeInSight(widget) && available.contains(rectOf(widget)))
                return true;
            if (area.isEmpty())
                return false;
            const bool below = rectOf(widget).center().y() > area.center().y();
            x11input::moveTo(pointer * ratio);
            x11input::click(pointer * ratio, below ? x11input::WheelDown : x11input::WheelUp);
        }
        return false;
    }
    QRect mainWindow() { return windowOf("MainWindow"); }
    bool isMaximised() { return windowEntry("MainWindow")["maximized"].toBool(); }

    // The window and its close button lie on the available area.
    void expectOnScreen(const std::string& step)
    {
        SCOPED_TRACE(step);
        const QRect window = mainWindow();
        EXPECT_TRUE(available.contains(window)) << "window " << describe(window) << " on " << describe(available);
        const QRect close = rectOf(orvane.widget("tbCtrl/btnClose"));
        EXPECT_TRUE(available.contains(close)) << "close button " << describe(close);
    }

    // Named after the case and the screen it runs on.
    std::string shot(const char* step) const
    {
        const char* screen = std::getenv("ORVANE_TEST_SCREEN");
        return std::string(GetParam().name) + "-" + (screen ? screen : "default") + "-" + step;
    }

    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
    QRect available;
};

TEST_P(ScreenFit, EveryPageMaximisesAndRestoresWithinTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The navigation scrolls where the window is shorter than it.
    for (const char* entry : {"btnDownloadMgr", "tbFold", "btnChoiceness", "btnClassify", "btnMyGame"})
        EXPECT_TRUE(wheelIntoSight("navScroll", entry)) << entry << " cannot be reached";
    orvane.screenshot(QString::fromStdString(shot("navigation")));
    for (const Page& p : kPages) {
        ASSERT_TRUE(orvane.request(QString("click %1").arg(p.button))["ok"].toBool()) << p.button;
        ASSERT_TRUE(isVisible(orvane.waitFor(QString("widget %1").arg(p.page), isVisible))) << p.page;
        orvane.screenshot(QString::fromStdString(shot(p.page)));
        expectOnScreen(std::string(p.page) + " shown");
        // The search field's hint, cut where the field is narrower than it, is whole in
        // the field's tool tip.
        if (std::string(p.page) == "pageClassify") {
            const char* hint = GetParam().language == 2 ? "Enter a keyword (Backspace shows your search history)"
                                                        : "请输入关键字（按Backspace弹出搜索历史）";
            EXPECT_EQ(orvane.widget("edtKeyword")["toolTip"].toString(), QString::fromUtf8(hint));
            const auto listed = [](const QJsonObject& list) { return list["count"].toInt() > 0; };
            ASSERT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed))) << "no search results";
            EXPECT_TRUE(wheelIntoSight("pageClassifyScroll", "pagination")) << "the pager cannot be reached";
            orvane.screenshot(QString::fromStdString(shot("pageClassify-pager")));
        }
        // Every page gives way to the room the window gives it on any screen.
        EXPECT_LE(orvane.widget(p.page)["w"].toInt(), orvane.widget("stack")["w"].toInt())
            << p.page << " is wider than the room the window gives it";

        ASSERT_TRUE(orvane.request("click tbCtrl/btnMax")["ok"].toBool());
        const auto filling = [this](const QJsonObject&) { return isMaximised() && mainWindow() == available; };
        orvane.waitFor("windows", filling);
        ASSERT_EQ(orvane.process().state(), QProcess::Running) << "maximising on " << p.page << " ended the program";
        orvane.screenshot(QString::fromStdString(shot(p.page) + "-maximised"));
        EXPECT_EQ(mainWindow(), available) << "maximised to " << describe(mainWindow());
        expectOnScreen(std::string(p.page) + " maximised");

        ASSERT_TRUE(orvane.request("click tbCtrl/btnMax")["ok"].toBool());
        // On a small screen the restored window can fill the available area as well.
        orvane.waitFor("windows", [this](const QJsonObject&) { return !isMaximised(); });
        ASSERT_EQ(orvane.process().state(), QProcess::Running) << "restoring on " << p.page << " ended the program";
        expectOnScreen(std::string(p.page) + " restored");
    }
}

// Every dialog, filled with service texts far longer than the service sends, on a screen
// of any size: each lies on the screen's available area with its buttons in reach.
TEST_P(ScreenFit, EveryDialogFitsTheScreenWithLongServiceTexts)
{
    const QString longName = QString::fromUtf8("超长的游戏名称").repeated(46);
    const QString longWord = QStringLiteral("Supercalifragilistic").repeated(16);
    const std::string longNameUtf8 = longName.toStdString();
    const std::string longWordUtf8 = longWord.toStdString();
    const nlohmann::json texts{{"gamename", longNameUtf8},
                               {"orgname", longWordUtf8},
                               {"description", longNameUtf8},
                               {"categoryshortname", longWordUtf8},
                               {"emulatorshortname", longWordUtf8},
                               {"language", longWordUtf8},
                               {"share_name", longWordUtf8},
                               {"address", longWordUtf8},
                               {"email", longWordUtf8},
                               {"qq", longNameUtf8},
                               {"website", "http://127.0.0.1/help?a=1&b=" + longWordUtf8},
                               {"username", longWordUtf8},
                               {"name", longWordUtf8},
                               {"desc", longWordUtf8}};
    ASSERT_TRUE(service.misbehave({{"replace", texts}}));
    ASSERT_NO_FATAL_FAILURE(start());

    // Waits for the dialog, checks that it lies on the screen and that the named widgets
    // in it are in sight there or scrolled into sight with the wheel, and takes a
    // screenshot.
    const auto expectShown = [this](const QString& dialog, const QStringList& inReach, const QString& step = {}) {
        SCOPED_TRACE(dialog.toStdString());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget " + dialog, isVisible))) << "did not open";
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500)); // it settles
        orvane.screenshot(QString::fromStdString(shot((step.isEmpty() ? dialog : step).toStdString().c_str())));
        const QRect window = rectOf(orvane.widget(dialog));
        EXPECT_TRUE(available.contains(window)) << describe(window) << " on " << describe(available);
        for (const QString& name : inReach) {
            EXPECT_TRUE(wheelIntoSight(dialog + "/scrollContents", dialog + "/" + name))
                << name.toStdString() << " at " << describe(rectOf(orvane.widget(dialog + "/" + name)));
        }
    };
    const auto close = [this](const QString& dialog) {
        ASSERT_TRUE(orvane.request(QString("click %1/btnClose").arg(dialog))["ok"].toBool()) << dialog.toStdString();
        EXPECT_FALSE(isVisible(orvane.waitFor("widget " + dialog, [](const QJsonObject& d) { return !isVisible(d); })));
    };
    const auto fromAvatar = [this](const char* entry) {
        ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor(QString("widget %1").arg(entry), isVisible)));
        ASSERT_TRUE(orvane.request(QString("click %1").arg(entry))["ok"].toBool());
    };

    ASSERT_NO_FATAL_FAILURE(fromAvatar("btnSetting"));
    ASSERT_NO_FATAL_FAILURE(expectShown("SettingDialog", {"btnClose"}));
    // The options of the general page stand in columns, in either language.
    const QStringList columns[] = {{"rbTray", "rbAuto", "rbCN", "rbUpdateStartup", "rbThemeAuto"},
                                   {"rbExitApp", "rbGamepad", "rbEN", "rbUpdateManual", "rbThemeLight"},
                                   {"rbKeyboard", "btnUpdate", "rbThemeDark"}};
    for (const QStringList& column : columns) {
        const int left = orvane.widget(column.first())["x"].toInt();
        for (const QString& option : column)
            EXPECT_EQ(orvane.widget(option)["x"].toInt(), left) << option.toStdString() << " is out of its column";
    }
    for (const char* page : {"btnEmu", "btnModule", "btnLicense", "btnRoutine"}) {
        ASSERT_TRUE(orvane.request(QString("click %1").arg(page))["ok"].toBool());
        ASSERT_NO_FATAL_FAILURE(expectShown("SettingDialog", {"btnClose"}, QString("SettingDialog-%1").arg(page)));
    }
    // A message box: another theme asks for a restart.
    ASSERT_TRUE(orvane.request(GetParam().theme == 1 ? "click rbThemeDark" : "click rbThemeLight")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(expectShown("MessageBox", {"btnClose"}, "MessageBox-restart"));
    ASSERT_NO_FATAL_FAILURE(close("MessageBox"));
    ASSERT_TRUE(orvane.request("click btnUpdate")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(expectShown("UpdateDialog", {"btnOk", "btnCancel"}));
    ASSERT_TRUE(orvane.request("click UpdateDialog/btnCancel")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(close("SettingDialog"));

    ASSERT_NO_FATAL_FAILURE(fromAvatar("btnFeedback"));
    ASSERT_NO_FATAL_FAILURE(expectShown("FeedbackDialog", {"btnOk", "btnCancel"}));
    // Sent without a description: the warning leaves the title readable.
    ASSERT_TRUE(orvane.request("click FeedbackDialog/btnOk")["ok"].toBool());
    const QJsonObject toast = orvane.waitFor("widget FeedbackDialog/QtToast", [](const QJsonObject& t) {
        return isVisible(t) && t["y"].toInt() >= 0;
    });
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(300)); // it has slid in
    orvane.screenshot(QString::fromStdString(shot("feedback-warning")));
    const QRect titleBar = rectOf(orvane.widget("FeedbackDialog/wigTitleBar"));
    EXPECT_FALSE(titleBar.intersects(rectOf(orvane.widget("FeedbackDialog/QtToast")))) << "the toast covers the title";
    EXPECT_TRUE(isVisible(toast));
    // The file chooser opens at a size that shows its columns, on the screen.
    ASSERT_TRUE(orvane.request("click updater")["ok"].toBool());
    orvane.waitFor("windows", [this](const QJsonObject&) { return !windowOf("QFileDialog").isEmpty(); });
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500)); // it has painted
    // With the window manager's frame around it, on a screen as small as its least size too.
    const QRect chooserWindow = rectOf(windowEntry("QFileDialog")["frame"].toObject());
    orvane.screenshot(QString::fromStdString(shot("file-chooser")));
    EXPECT_TRUE(available.contains(chooserWindow)) << describe(chooserWindow);
    EXPECT_GE(chooserWindow.width(), std::min(760, available.width())) << describe(chooserWindow);
    EXPECT_GE(chooserWindow.height(), std::min(480, available.height())) << describe(chooserWindow);
    ASSERT_TRUE(orvane.request("key Escape")["ok"].toBool());
    orvane.waitFor("windows", [this](const QJsonObject&) { return windowOf("QFileDialog").isEmpty(); });
    ASSERT_NO_FATAL_FAILURE(close("FeedbackDialog"));

    for (const auto& [entry, dialog] : {std::pair{"btnContactUs", "ContactUsDialog"}, std::pair{"btnAbout", "AboutDialog"},
                                        std::pair{"btnBuyHandShank", "QrDialog"}}) {
        ASSERT_NO_FATAL_FAILURE(fromAvatar(entry));
        ASSERT_NO_FATAL_FAILURE(expectShown(dialog, {"btnClose"}));
        ASSERT_NO_FATAL_FAILURE(close(dialog));
    }
    ASSERT_TRUE(orvane.request("click tbGamepadTest")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(expectShown("GamepadTestDialog", {"btnClose", "btnTutorial"}));
    ASSERT_NO_FATAL_FAILURE(close("GamepadTestDialog"));

    // The game-id shortcut, once the window has the focus back.
    orvane.waitFor("windows", [](const QJsonObject& answer) {
        for (const QJsonValue& window : answer["windows"].toArray()) {
            if (window["class"].toString() == "MainWindow")
                return window["active"].toBool();
        }
        return false;
    });
    ASSERT_TRUE(orvane.request("key Ctrl+Alt+Shift+F")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(expectShown("InputDialog", {"btnOk", "btnCancel"}));
    ASSERT_NO_FATAL_FAILURE(close("InputDialog"));

    ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
    const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
    ASSERT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed)));
    orvane.screenshot(QString::fromStdString(shot("pageClassify-long-names")));
    expectOnScreen("search page with long names");
    EXPECT_LE(orvane.widget("pageClassify")["w"].toInt(), orvane.widget("stack")["w"].toInt())
        << "the long names widen the search page";
    ASSERT_TRUE(orvane.request("click lstClassfy/lbl")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(expectShown("GameInfoDialog", {"btnClose", "btnStart"}));
    EXPECT_EQ(orvane.widget("GameInfoDialog/lblGameName")["text"].toString(), longName) << "the name is kept whole";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget GameInfoDialog/wigBanner", isVisible)));
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(2000)); // the screenshots arrive
    ASSERT_TRUE(orvane.request("click GameInfoDialog/wigBanner")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(expectShown("PictureDialog", {"btnClose"}));
    ASSERT_NO_FATAL_FAILURE(close("PictureDialog"));
    ASSERT_NO_FATAL_FAILURE(close("GameInfoDialog"));

    ASSERT_TRUE(orvane.request("click lstClassfy/btnDownload")["ok"].toBool());
    ASSERT_NO_FATAL_FAILURE(expectShown("SourceDialog", {"btnOk", "btnCancel"}));
    ASSERT_TRUE(orvane.request("click SourceDialog/btnCancel")["ok"].toBool());
    EXPECT_FALSE(isVisible(orvane.waitFor("widget SourceDialog", [](const QJsonObject& d) { return !isVisible(d); })));
}

// No page scrolls sideways on any screen: each page of the window, its home page's own
// view included, and each page of the settings gives way to the room it gets (wraps,
// cuts or stacks its contents), in the window's first size and maximised.
TEST_P(ScreenFit, NoPageScrollsSideways)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // Contents of `inner` no wider than the view of the scroll area `view`, and that
    // area's sideways scroll bar hidden.
    const auto expectFits = [this](const QString& view, const QString& inner, const std::string& step) {
        const QJsonObject area = orvane.widget(view + "/qt_scrollarea_viewport");
        if (!isVisible(area))
            return;
        EXPECT_LE(orvane.widget(view + "/" + inner)["w"].toInt(), area["w"].toInt())
            << step << ": " << inner.toStdString() << " scrolls sideways in " << view.toStdString();
        EXPECT_FALSE(isVisible(orvane.widget(view + "/qt_scrollarea_hcontainer")))
            << step << ": a sideways scroll bar on " << view.toStdString();
    };
    for (const bool maximised : {false, true}) {
        if (maximised) {
            ASSERT_TRUE(orvane.request("click tbCtrl/btnMax")["ok"].toBool());
            orvane.waitFor("windows", [this](const QJsonObject&) { return isMaximised(); });
        }
        for (const Page& p : kPages) {
            const std::string step = std::string(p.page) + (maximised ? "-maximised" : "");
            ASSERT_TRUE(orvane.request(QString("click %1").arg(p.button))["ok"].toBool()) << p.button;
            ASSERT_TRUE(isVisible(orvane.waitFor(QString("widget %1").arg(p.page), isVisible))) << p.page;
            orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500));
            orvane.screenshot(QString::fromStdString(shot(("sideways-" + step).c_str())));
            expectFits(QString("%1Scroll").arg(p.page), p.page, step);
            if (std::string(p.page) == "pageFeatured")
                expectFits("scrollFeatured", "scrollAreaWidgetContents", step);
        }
    }

    ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnSetting", isVisible)));
    ASSERT_TRUE(orvane.request("click btnSetting")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget SettingDialog", isVisible)));
    for (const char* tab : {"btnRoutine", "btnEmu", "btnModule", "btnLicense"}) {
        ASSERT_TRUE(orvane.request(QString("click %1").arg(tab))["ok"].toBool());
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500));
        orvane.screenshot(QString::fromStdString(shot((std::string("sideways-SettingDialog-") + tab).c_str())));
        const QRect dialog = rectOf(orvane.widget("SettingDialog"));
        EXPECT_TRUE(available.contains(dialog)) << tab << ": " << describe(dialog);
        expectFits("SettingDialog/scrollContents", "centralWidget", tab);
        for (const char* list : {"lstEmu", "lstModule"})
            expectFits(QString("SettingDialog/%1").arg(list), "qt_scrollarea_viewport", tab);
    }
}

// A game of a very long name in the download list: its row keeps to the list, the name
// is cut there and shown whole when hovered, and the row's buttons stay in view.
TEST_P(ScreenFit, DownloadRowsKeepTheirButtonsInViewWithLongNames)
{
    const QString longName = QString::fromUtf8("超长的游戏名称").repeated(46);
    ASSERT_TRUE(service.misbehave({{"replace", {{"gamename", longName.toStdString()}}}}));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(orvane.request("click btnDownload")["ok"].toBool());
    if (isVisible(orvane.waitFor("widget SourceDialog", isVisible))) {
        ASSERT_TRUE(orvane.request("click SourceDialog/btnOk")["ok"].toBool());
    }
    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    // The finished game offers its run button; the row names the game and its last file.
    ASSERT_TRUE(isVisible(orvane.waitFor("widget lstDownload/btnRun", isVisible))) << "the game did not download";
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(500)); // it settles
    orvane.screenshot(QString::fromStdString(shot("download-long-name")));
    const QString title = orvane.widget("lstDownload/lblName")["text"].toString();
    EXPECT_TRUE(title.startsWith(longName)) << title.toStdString();

    EXPECT_LE(orvane.widget("pageDownloadMgr")["w"].toInt(), orvane.widget("stack")["w"].toInt())
        << "the long name widens the download page";
    const QRect list = rectOf(orvane.widget("lstDownload/qt_scrollarea_viewport"));
    for (const char* button : {"btnPause", "btnRun", "btnRemove"}) {
        const QJsonObject shown = orvane.widget(QString("lstDownload/%1").arg(button));
        if (isVisible(shown)) {
            EXPECT_TRUE(list.contains(rectOf(shown)))
                << button << " at " << describe(rectOf(shown)) << " in a list at " << describe(list);
        }
    }
    // The pointer moves in the screen's pixels, the program's units times the scale.
    const double ratio = orvane.request("screen")["ratio"].toDouble();
    x11input::moveTo(rectOf(orvane.widget("lstDownload/lblName")).center() * ratio);
    const QJsonObject tip = orvane.waitFor("widget qtooltip_label", isVisible);
    orvane.screenshot(QString::fromStdString(shot("download-long-name-tool-tip")));
    EXPECT_TRUE(isVisible(tip)) << "no tool tip over the cut name";
    EXPECT_EQ(testsupport::shownToolTip(tip["text"].toString()), title);
}

// 导入游戏 below a library of imported games covers none of its tiles: each control Tab
// reaches on the page, those of the grid's last row included, lies whole in sight.
TEST_P(ScreenFit, TheImportButtonCoversNoTile)
{
    constexpr int kGames = 25;
    // Games of the user's own in the download folder, which the rescan imports.
    for (int i = 0; i < kGames; ++i) {
        const std::filesystem::path folder = dir / "home/Games/LocalGame/FC" / ("game " + std::to_string(i));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "game.nes") << "rom";
    }
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(orvane.request("click btnMyGame")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageMyGame", isVisible)));
    ASSERT_TRUE(orvane.request("click btnLocal")["ok"].toBool());
    // Once the page has read the library, which holds no games yet.
    const auto enabled = [](const QJsonObject& button) { return button["enabled"].toBool(); };
    ASSERT_TRUE(enabled(orvane.waitFor("widget btnScan", enabled)));
    ASSERT_TRUE(orvane.request("click btnScan")["ok"].toBool());
    const auto imported = [](const QJsonObject& list) { return list["count"].toInt() == kGames; };
    ASSERT_TRUE(imported(orvane.waitFor("widget pageMyGame/lstMyGame", imported))) << "the rescan imported no games";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget importButton", isVisible)));

    int removals = 0;
    QJsonObject focus = orvane.request("focus");
    for (int press = 0; press < 400 && focus["objectName"].toString() != "importButton"; ++press) {
        const QJsonObject before = focus;
        ASSERT_TRUE(orvane.request("key Tab")["ok"].toBool());
        focus = orvane.waitFor("focus", [&before](const QJsonObject& f) {
            return f["objectName"] != before["objectName"] || rectOf(f) != rectOf(before);
        });
        removals += focus["objectName"].toString() == "btnRemove";
        EXPECT_TRUE(wholeInSight(focus)) << focus["objectName"].toString().toStdString() << " at "
                                         << describe(rectOf(focus)) << " shows only "
                                         << describe(rectOf(focus["shown"].toObject()));
    }
    orvane.screenshot(QString::fromStdString(shot("import-button")));
    EXPECT_EQ(focus["objectName"].toString(), "importButton") << "Tab did not reach 导入游戏";
    EXPECT_EQ(removals, kGames) << "Tab did not reach every tile";
}

INSTANTIATE_TEST_SUITE_P(ScalesAndLanguages, ScreenFit,
                         ::testing::Values(FitCase{"zh_light_1", "1", 1, 1}, FitCase{"en_dark_1", "1", 2, 2},
                                           FitCase{"zh_dark_1_25", "1.25", 1, 2}, FitCase{"en_light_1_25", "1.25", 2, 1},
                                           FitCase{"zh_dark_1_5", "1.5", 1, 2}, FitCase{"en_light_1_5", "1.5", 2, 1},
                                           FitCase{"zh_light_1_75", "1.75", 1, 1}, FitCase{"en_dark_1_75", "1.75", 2, 2},
                                           FitCase{"zh_dark_3", "3", 1, 2}, FitCase{"en_light_3", "3", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
