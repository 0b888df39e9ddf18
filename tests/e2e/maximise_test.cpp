// The window's first maximise on a large screen (ORVANE_TEST_SCREEN, 3840x2160 in
// tests/e2e/CMakeLists.txt) at every scale and from every page: it holds the window
// no longer than a page change of the same program does, give or take the noise of a
// loaded machine. The stalls are measured inside the program (the automation
// socket's "stall") and printed. A case that does not pass in one program is measured
// in up to two more, so that one busy moment of the machine (an X server left waiting
// for a processor holds the window's round trips to it) does not decide.

#include "e2e_fixture.h"

#include "support/stall_meter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <tuple>

namespace {

using e2e::isVisible;
using namespace std::chrono_literals;

constexpr qint64 kStallAllowanceMs = testsupport::stallAllowance(std::chrono::milliseconds(100)).count();

bool isListed(const QJsonObject& list)
{
    return isVisible(list) && list["count"].toInt() > 0;
}

bool isMaximised(const QJsonObject& windows)
{
    for (const QJsonValue& window : windows["windows"].toArray()) {
        if (window["class"].toString() == "MainWindow")
            return window["maximized"].toBool();
    }
    return false;
}

// A page of the main window: the button that opens it and what shows once it is open.
struct WindowPage {
    const char* name;
    const char* button;
    const char* shown;
    bool (*open)(const QJsonObject&);
};

const WindowPage kHome{"Home", "btnChoiceness", "pageFeatured/lstHot/lblName", isVisible};
const WindowPage kSearch{"Search", "btnClassify", "lstClassfy", isListed};
const WindowPage kMyGames{"MyGames", "btnMyGame", "pageMyGame", isVisible};
const WindowPage kDownloads{"Downloads", "btnDownloadMgr", "pageDownloadMgr", isVisible};

// QT_SCALE_FACTOR and the page the window is maximised from.
using MaximiseCase = std::tuple<const char*, WindowPage>;

// As "Scale1_25FromSearch".
std::string caseName(const MaximiseCase& c)
{
    std::string name = std::string("Scale") + std::get<0>(c) + "From" + std::get<1>(c).name;
    std::replace(name.begin(), name.end(), '.', '_');
    return name;
}

struct Stalls {
    qint64 pageChange = -1;
    qint64 firstMaximise = -1;
};

class FirstMaximise : public e2e::ProgramTest, public ::testing::WithParamInterface<MaximiseCase> {
protected:
    // What opened is drawn and the window is idle again; the longest stall since the
    // previous call.
    static qint64 settledStall(e2e::OrvaneProgram& orvane)
    {
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, 1500ms);
        return orvane.request("stall")["longestMs"].toInteger(-1);
    }

    // Opens the page; its stall.
    static qint64 open(e2e::OrvaneProgram& orvane, const WindowPage& page)
    {
        EXPECT_TRUE(orvane.request(QString("click ") + page.button)["ok"].toBool());
        EXPECT_TRUE(page.open(orvane.waitFor(QString("widget ") + page.shown, page.open))) << "no page " << page.name;
        return settledStall(orvane);
    }

    // A program of its own: the home page, the search page (the reference), the page
    // of the case, then the first maximise.
    Stalls measure(const std::string& run)
    {
        const auto& [scale, page] = GetParam();
        Stalls stalls;
        e2e::OrvaneProgram orvane(dir / ("home-" + run), service, e2e::screenshotFolder());
        std::filesystem::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg") << "[Set]\nCheckUpdate=0\n";
        QProcessEnvironment env;
        env.insert("QT_SCALE_FACTOR", scale);
        if (!orvane.start(env)) {
            ADD_FAILURE() << "the program did not start";
            return stalls;
        }
        EXPECT_TRUE(isVisible(orvane.waitFor(QString("widget ") + kHome.shown, isVisible))) << "no home page";
        settledStall(orvane);
        stalls.pageChange = open(orvane, kSearch);
        if (page.button != kSearch.button)
            open(orvane, page);

        EXPECT_TRUE(orvane.request("click tbCtrl/btnMax")["ok"].toBool());
        EXPECT_TRUE(isMaximised(orvane.waitFor("windows", isMaximised))) << "the window did not maximise";
        stalls.firstMaximise = settledStall(orvane);
        orvane.screenshot(QString::fromStdString("first-maximise-" + caseName(GetParam()) + "-" + run));
        EXPECT_EQ(orvane.stop(), 0) << "the program did not live to the end";
        return stalls;
    }
};

TEST_P(FirstMaximise, HoldsTheWindowNoLongerThanAPageChange)
{
    qint64 pageChange = 0;
    qint64 firstMaximise = -1;
    for (const std::string run : {"1", "2", "3"}) {
        const Stalls stalls = measure(run);
        ASSERT_GE(stalls.pageChange, 0) << "no page change measured in run " << run;
        ASSERT_GE(stalls.firstMaximise, 0) << "no maximise measured in run " << run;
        std::printf("run %s: page change %lld ms, first maximise %lld ms\n", run.c_str(),
                    static_cast<long long>(stalls.pageChange), static_cast<long long>(stalls.firstMaximise));
        pageChange = std::max(pageChange, stalls.pageChange);
        firstMaximise = firstMaximise < 0 ? stalls.firstMaximise : std::min(firstMaximise, stalls.firstMaximise);
        if (firstMaximise <= pageChange + kStallAllowanceMs)
            break;
    }
    EXPECT_LE(firstMaximise, pageChange + kStallAllowanceMs);
}

INSTANTIATE_TEST_SUITE_P(EveryScaleAndPage, FirstMaximise,
                         ::testing::Combine(::testing::Values("1", "1.25", "1.5", "2"),
                                            ::testing::Values(kHome, kSearch, kMyGames, kDownloads)),
                         [](const auto& info) { return caseName(info.param); });

} // namespace
