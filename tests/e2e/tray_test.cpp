// The notification-area icon under a real tray host (trayer, started by
// run_with_openbox.sh), driven with real pointer input: the main window taken off the
// screen comes back through the icon's menu, and the menu's "退出" ends the program.
// Screenshots of each step land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "x11_input.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <fstream>

namespace {

using e2e::isVisible;

const QString kMainTitle = QString::fromUtf8("奥凡模拟器");

QPoint centreOf(const QJsonObject& geometry)
{
    return {geometry["x"].toInt() + geometry["w"].toInt() / 2, geometry["y"].toInt() + geometry["h"].toInt() / 2};
}

// The main window's entry of a "windows" answer; empty while it is hidden.
QJsonObject mainWindowOf(const QJsonObject& answer)
{
    for (const QJsonValue& window : answer["windows"].toArray()) {
        if (window["title"].toString() == kMainTitle)
            return window.toObject();
    }
    return {};
}

bool onScreen(const QJsonObject& answer)
{
    const QJsonObject window = mainWindowOf(answer);
    return !window.isEmpty() && !window["minimized"].toBool();
}

// The little balloon shown after the first hide into the tray; while it shows, any
// click on the icon counts as a click on the balloon.
QJsonObject balloonOf(const QJsonObject& answer)
{
    for (const QJsonValue& window : answer["windows"].toArray()) {
        if (window["class"].toString() == "QBalloonTip")
            return window.toObject();
    }
    return {};
}

bool balloonShown(const QJsonObject& answer)
{
    return !balloonOf(answer).isEmpty();
}

// Whether the screenshot shows dark writing on the balloon's light background: the
// inner part of its body, clear of the rounded corners, the close button and the
// pointer below it.
bool balloonHasDarkText(const QImage& screen, const QJsonObject& balloon)
{
    const int x = balloon["x"].toInt();
    const int y = balloon["y"].toInt();
    const int w = balloon["w"].toInt();
    const int h = balloon["h"].toInt();
    for (int row = y + h / 10; row < y + h / 2; ++row) {
        for (int column = x + w / 10; column < x + w * 6 / 10; ++column) {
            if (screen.valid(column, row) && qGray(screen.pixel(column, row)) < 100)
                return true;
        }
    }
    return false;
}

class TrayMenu : public e2e::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE(x11input::available()) << "the X server has no XTest";
        ASSERT_TRUE(orvane.start());
        ASSERT_TRUE(reachHomeWithoutOffer(orvane));
        const QJsonObject icon = orvane.waitFor("tray", [](const QJsonObject& tray) {
            return tray["available"].toBool() && tray["visible"].toBool() && tray["w"].toInt() > 0;
        });
        if (!icon["available"].toBool())
            GTEST_SKIP() << "no notification area on the display (trayer is not installed)";
        ASSERT_TRUE(icon["visible"].toBool() && icon["w"].toInt() > 0) << QJsonDocument(icon).toJson().toStdString();
    }

    // Opens the icon's menu with a right click and clicks its entry of that text.
    void pickFromTrayMenu(const QString& text, const QString& step)
    {
        x11input::click(centreOf(orvane.request("tray")), x11input::Right);
        const QJsonObject tray = orvane.waitFor("tray", [](const QJsonObject& t) { return t["menu"].isArray(); });
        orvane.screenshot(step);
        for (const QJsonValue& entry : tray["menu"].toArray()) {
            if (entry["text"].toString() == text) {
                x11input::click(centreOf(entry.toObject()));
                return;
            }
        }
        FAIL() << "no menu entry " << text.toStdString() << ": " << QJsonDocument(tray).toJson().toStdString();
    }

    // Clicks the button of that object name on the main window with the pointer.
    void clickOnScreen(const QString& objectName)
    {
        const QJsonObject button = orvane.widget(objectName);
        ASSERT_TRUE(isVisible(button)) << objectName.toStdString();
        x11input::click(centreOf(button));
    }

    // Chooses "close to the tray" in the settings, which are saved as the dialog ends.
    void chooseCloseToTray()
    {
        ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget btnSetting", isVisible)));
        ASSERT_TRUE(orvane.request("click btnSetting")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget rbTray", isVisible))) << "the settings did not open";
        ASSERT_TRUE(orvane.request("click rbTray")["ok"].toBool());
        ASSERT_TRUE(orvane.waitFor("widget rbTray", [](const QJsonObject& b) { return b["checked"].toBool(); })["checked"].toBool());
        ASSERT_TRUE(orvane.request("key Escape")["ok"].toBool());
        ASSERT_FALSE(isVisible(orvane.waitFor("widget rbTray", [](const QJsonObject& b) { return !isVisible(b); })));
    }

    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
};

struct AwayCase {
    const char* name;
    int theme;             // 1 light, 2 dark
    bool closeToTray;      // the setting chosen first
    const char* button;    // the title-bar button that takes the window away
};

void PrintTo(const AwayCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrayMenuAway : public TrayMenu, public ::testing::WithParamInterface<AwayCase> {
protected:
    void SetUp() override
    {
        // The theme chosen at an earlier start.
        std::filesystem::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg") << "[Set]\nTheme=" << GetParam().theme << "\n";
        TrayMenu::SetUp();
    }
};

TEST_P(TrayMenuAway, WindowComesBackFromTheMenuAndTheMenuQuits)
{
    const AwayCase& c = GetParam();
    const QString prefix = QString("tray-%1-").arg(c.name);
    if (c.closeToTray)
        chooseCloseToTray();
    ASSERT_FALSE(HasFatalFailure());

    clickOnScreen(c.button);
    if (c.closeToTray) {
        // The first hide into the tray says so in a balloon, readable in either theme.
        // It shows for a second only: it is looked at before anything slower.
        const QJsonObject balloon = balloonOf(orvane.waitFor("windows", balloonShown));
        ASSERT_FALSE(balloon.isEmpty()) << "no balloon after the hide into the tray";
        const std::filesystem::path shot = e2e::screenshotFolder() / (prefix + "balloon.png").toStdString();
        orvane.screenshot(prefix + "balloon");
        EXPECT_TRUE(balloonHasDarkText(QImage(QString::fromStdString(shot.string())), balloon))
            << "the balloon's words do not stand out from its background: " << shot;
    }
    const QJsonObject away = orvane.waitFor("windows", [](const QJsonObject& w) { return !onScreen(w); });
    ASSERT_FALSE(onScreen(away)) << "the window stayed: " << QJsonDocument(away).toJson().toStdString();
    orvane.screenshot(prefix + "away");
    // The balloon goes by itself.
    EXPECT_FALSE(balloonShown(orvane.waitFor("windows", [](const QJsonObject& w) { return !balloonShown(w); })));

    pickFromTrayMenu(QString::fromUtf8("显示"), prefix + "menu");
    ASSERT_FALSE(HasFatalFailure());
    const QJsonObject back = orvane.waitFor("windows", onScreen);
    orvane.screenshot(prefix + "back");
    ASSERT_TRUE(onScreen(back)) << QJsonDocument(back).toJson().toStdString();
    EXPECT_TRUE(isVisible(orvane.widget("pageFeatured")));

    pickFromTrayMenu(QString::fromUtf8("退出"), prefix + "menu-quit");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(orvane.process().state() == QProcess::NotRunning || orvane.process().waitForFinished(e2e::waitMs()))
        << "the program did not end";
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process().exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(orvane.dataDir() / "Orvane.dmp"))
        << testsupport::readFile(orvane.dataDir() / "Orvane.dmp");
}

// A dialog that waits for an answer does not keep the tray menu shut: its "退出" still
// ends the program. The update offer that comes 5 s after the start, and the settings.
struct DialogCase {
    const char* name;
    const char* dialog;
    const char* opener; // the entry of the avatar's popup; none: the dialog comes by itself
};

void PrintTo(const DialogCase& c, std::ostream* out)
{
    *out << c.name;
}

class TrayMenuOverADialog : public e2e::ProgramTest, public ::testing::WithParamInterface<DialogCase> {
protected:
    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
};

TEST_P(TrayMenuOverADialog, QuitsWhileTheDialogWaits)
{
    const DialogCase& c = GetParam();
    ASSERT_TRUE(x11input::available()) << "the X server has no XTest";
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    const QJsonObject icon = orvane.waitFor("tray", [](const QJsonObject& tray) {
        return tray["available"].toBool() && tray["visible"].toBool() && tray["w"].toInt() > 0;
    });
    if (!icon["available"].toBool())
        GTEST_SKIP() << "no notification area on the display (trayer is not installed)";
    if (c.opener) {
        if (isVisible(orvane.waitFor("widget UpdateDialog", isVisible))) {
            ASSERT_TRUE(orvane.request("click UpdateDialog/btnCancel")["ok"].toBool());
        }
        ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor(QString("widget %1").arg(c.opener), isVisible)));
        ASSERT_TRUE(orvane.request(QString("click %1").arg(c.opener))["ok"].toBool());
    }
    ASSERT_TRUE(isVisible(orvane.waitFor(QString("widget %1").arg(c.dialog), isVisible))) << "no dialog";

    x11input::click(centreOf(orvane.request("tray")), x11input::Right);
    const QJsonObject tray = orvane.waitFor("tray", [](const QJsonObject& t) { return t["menu"].isArray(); });
    orvane.screenshot(QString("tray-menu-over-%1").arg(c.name));
    ASSERT_TRUE(tray["menu"].isArray()) << "the menu did not open while the dialog waits";
    for (const QJsonValue& entry : tray["menu"].toArray()) {
        if (entry["text"].toString() == QString::fromUtf8("退出"))
            x11input::click(centreOf(entry.toObject()));
    }
    ASSERT_TRUE(orvane.process().state() == QProcess::NotRunning || orvane.process().waitForFinished(e2e::waitMs()))
        << "the program did not end";
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process().exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, TrayMenuOverADialog,
                         ::testing::Values(DialogCase{"update_offer", "UpdateDialog", nullptr},
                                           DialogCase{"settings", "SettingDialog", "btnSetting"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Ways, TrayMenuAway,
                         ::testing::Values(AwayCase{"minimised", 1, false, "btnMin"},
                                           AwayCase{"closed_to_tray", 1, true, "btnClose"},
                                           AwayCase{"closed_to_tray_dark", 2, true, "btnClose"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
