// The settings dialog that opens at start, before the main window shows, when the
// download folder cannot be used: where it appears, and what a second start does
// while it is open. Screenshots of it land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"
#include "x11_input.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScreen>
#include <QWidget>

#include <csignal>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

QRect rectOf(const QJsonObject& geometry)
{
    return {geometry["x"].toInt(), geometry["y"].toInt(), geometry["w"].toInt(), geometry["h"].toInt()};
}

// The settings dialog's entry of a "windows" answer; empty while it is not shown.
QJsonObject settingsWindowOf(const QJsonObject& answer)
{
    for (const QJsonValue& window : answer["windows"].toArray()) {
        if (window["class"].toString() == "SettingDialog")
            return window.toObject();
    }
    return {};
}

bool settingsActive(const QJsonObject& answer)
{
    return settingsWindowOf(answer)["active"].toBool();
}

struct LookCase {
    const char* name;
    int theme;    // 1 light, 2 dark
    int language; // 1 Chinese, 2 English
};

void PrintTo(const LookCase& c, std::ostream* out)
{
    *out << c.name;
}

class StartUpSettings : public e2e::ProgramTest, public ::testing::WithParamInterface<LookCase> {
protected:
    void SetUp() override
    {
        // A download folder below a file can be neither made nor written.
        fs::create_directories(orvane.dataDir());
        std::ofstream(dir / "home/occupied") << "a file, not a folder\n";
        std::ofstream(orvane.dataDir() / "orvane.cfg")
            << "[Set]\nRomPath=" << (dir / "home/occupied/Games").string() << "\nTheme=" << GetParam().theme
            << "\nNextLang=" << GetParam().language << "\n";
        ProgramTest::SetUp();
    }

    // A screenshot of the screen as the program sees it.
    QImage screenshot(const QString& step)
    {
        orvane.screenshot(step);
        return QImage(QString::fromStdString((e2e::screenshotFolder() / (step + ".png").toStdString()).string()));
    }

    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
};

TEST_P(StartUpSettings, OpensInTheMiddleOfTheScreenAndComesForwardForASecondStart)
{
    const LookCase& c = GetParam();
    const QString prefix = QString("startup-settings-%1-").arg(c.name);
    ASSERT_TRUE(orvane.start());
    // Shown, placed by the window manager and given the input.
    const QJsonObject dialog = settingsWindowOf(orvane.waitFor("windows", settingsActive));
    ASSERT_TRUE(dialog["active"].toBool()) << "the settings dialog did not open";
    screenshot(prefix + "open");

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect placed = rectOf(dialog);
    EXPECT_LE((placed.center() - area.center()).manhattanLength(), 2)
        << "the dialog is at " << placed.x() << "," << placed.y() << " on a screen of " << area.width() << "x"
        << area.height();

    // Another program's window comes in front of it, and the user clicks into that.
    QWidget other;
    other.setWindowTitle("another program");
    other.setPalette(QPalette(Qt::magenta));
    other.setAutoFillBackground(true);
    other.setGeometry(placed.adjusted(-20, -20, 20, 20));
    other.show();
    other.raise();
    other.activateWindow();
    testsupport::waitFor([&] { return other.isActiveWindow(); });
    x11input::click(placed.center());
    ASSERT_FALSE(settingsActive(orvane.waitFor("windows", [](const QJsonObject& w) { return !settingsActive(w); })))
        << "the other window did not take the input";
    ASSERT_TRUE(testsupport::waitFor([&] {
        return screenshot(prefix + "covered").pixelColor(placed.center()) == QColor(Qt::magenta);
    })) << "the other window is not in front of the dialog";

    // A second start hands over to the running copy and ends.
    QProcess second;
    second.setProcessEnvironment(orvane.process().processEnvironment());
    second.start(orvane.process().program(), {});
    ASSERT_TRUE(second.waitForFinished(e2e::waitMs())) << "the second copy did not end";
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);

    const QJsonObject front = orvane.waitFor("windows", settingsActive);
    EXPECT_TRUE(settingsActive(front)) << QJsonDocument(front).toJson().toStdString();
    // The window manager restacks it a moment after the focus moved.
    EXPECT_TRUE(testsupport::waitFor([&] {
        return screenshot(prefix + "brought-forward").pixelColor(placed.center()) != QColor(Qt::magenta);
    })) << "the dialog is still behind the other window";
    // The main window is not built yet; it stays away until the dialog is done.
    EXPECT_EQ(front["windows"].toArray().size(), 1) << QJsonDocument(front).toJson().toStdString();

    // Asked to end meanwhile (a logout), it ends cleanly without showing the window.
    ASSERT_EQ(::kill(static_cast<pid_t>(orvane.process().processId()), SIGTERM), 0);
    ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs())) << "the program did not end";
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process().exitCode(), 0);
    EXPECT_NE(testsupport::readFilesInOrder(orvane.dataDir() / "logs").find("| over"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Looks, StartUpSettings,
                         ::testing::Values(LookCase{"light", 1, 1}, LookCase{"dark", 2, 1},
                                           LookCase{"english", 1, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
