// The main window on a small screen and at large scales, in both languages: every page
// shown, the window maximised and restored on it, and the window never larger than the
// screen's available area, so its close button stays in reach. Run on a screen of the
// size ORVANE_TEST_SCREEN gives (tests/e2e/CMakeLists.txt); screenshots land in the
// build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QRect>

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
        QProcessEnvironment env;
        env.insert("QT_SCALE_FACTOR", c.scale);
        ASSERT_TRUE(orvane.start(env));
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
        available = rectOf(orvane.request("screen"));
        ASSERT_FALSE(available.isEmpty());
    }

    QRect mainWindow()
    {
        for (const QJsonValue& window : orvane.request("windows")["windows"].toArray()) {
            if (window["class"].toString() == "MainWindow")
                return rectOf(window.toObject());
        }
        return {};
    }

    // The window and its close button lie on the available area.
    void expectOnScreen(const std::string& step)
    {
        SCOPED_TRACE(step);
        const QRect window = mainWindow();
        EXPECT_TRUE(available.contains(window)) << "window " << describe(window) << " on " << describe(available);
        const QRect close = rectOf(orvane.widget("tbCtrl/btnClose"));
        EXPECT_TRUE(available.contains(close)) << "close button " << describe(close);
    }

    std::string shot(const char* step) const { return std::string(GetParam().name) + "-" + step; }

    e2e::OrvaneProgram orvane{dir / "home", service, e2e::screenshotFolder()};
    QRect available;
};

TEST_P(ScreenFit, EveryPageMaximisesAndRestoresWithinTheScreen)
{
    struct Page {
        const char* button;
        const char* page;
    };
    const Page pages[] = {{"btnChoiceness", "pageFeatured"},
                          {"btnClassify", "pageClassify"},
                          {"btnMyGame", "pageMyGame"},
                          {"btnDownloadMgr", "pageDownloadMgr"}};
    for (const Page& p : pages) {
        ASSERT_TRUE(orvane.request(QString("click %1").arg(p.button))["ok"].toBool()) << p.button;
        ASSERT_TRUE(isVisible(orvane.waitFor(QString("widget %1").arg(p.page), isVisible, 10000))) << p.page;
        orvane.screenshot(QString::fromStdString(shot(p.page)));
        expectOnScreen(std::string(p.page) + " shown");
        // A screen of 1280 or more logical pixels has room for every page without
        // scrolling sideways.
        if (available.width() >= 1280) {
            EXPECT_LE(orvane.widget(p.page)["w"].toInt(), orvane.widget("stack")["w"].toInt())
                << p.page << " is wider than the room the window gives it";
        }

        ASSERT_TRUE(orvane.request("click tbCtrl/btnMax")["ok"].toBool());
        const auto filling = [this](const QJsonObject&) { return mainWindow() == available; };
        orvane.waitFor("windows", filling, 5000);
        ASSERT_EQ(orvane.process().state(), QProcess::Running) << "maximising on " << p.page << " ended the program";
        orvane.screenshot(QString::fromStdString(shot(p.page) + "-maximised"));
        EXPECT_EQ(mainWindow(), available) << "maximised to " << describe(mainWindow());
        expectOnScreen(std::string(p.page) + " maximised");

        ASSERT_TRUE(orvane.request("click tbCtrl/btnMax")["ok"].toBool());
        orvane.waitFor("windows", [this](const QJsonObject&) { return mainWindow() != available; }, 5000);
        ASSERT_EQ(orvane.process().state(), QProcess::Running) << "restoring on " << p.page << " ended the program";
        expectOnScreen(std::string(p.page) + " restored");
    }
}

INSTANTIATE_TEST_SUITE_P(ScalesAndLanguages, ScreenFit,
                         ::testing::Values(FitCase{"zh_light_1", "1", 1, 1}, FitCase{"en_dark_1", "1", 2, 2},
                                           FitCase{"zh_dark_1_5", "1.5", 1, 2}, FitCase{"en_light_1_5", "1.5", 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
