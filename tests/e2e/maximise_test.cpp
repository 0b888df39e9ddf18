// The window's first maximise on a large screen (ORVANE_TEST_SCREEN, 3840x2160 in
// tests/e2e/CMakeLists.txt) at scale 2: it holds the window no longer than a page
// change of the same program does, give or take the noise of a loaded machine. The
// stalls are measured inside the program (the automation socket's "stall") and
// printed; the measure is taken in two programs in turn, so that one busy moment of
// the machine does not decide.

#include "e2e_fixture.h"

#include "support/stall_meter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using e2e::isVisible;
using namespace std::chrono_literals;

constexpr qint64 kStallAllowanceMs = testsupport::stallAllowance(std::chrono::milliseconds(250)).count();

struct Stalls {
    qint64 pageChange = -1;
    qint64 firstMaximise = -1;
};

class FirstMaximise : public e2e::ProgramTest {
protected:
    // What opened is drawn and the window is idle again; the longest stall since the
    // previous call.
    static qint64 settledStall(e2e::OrvaneProgram& orvane)
    {
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, 1500ms);
        return orvane.request("stall")["longestMs"].toInteger(-1);
    }

    static bool isMaximised(const QJsonObject& windows)
    {
        for (const QJsonValue& window : windows["windows"].toArray()) {
            if (window["class"].toString() == "MainWindow")
                return window["maximized"].toBool();
        }
        return false;
    }

    // A program of its own: the home page, a page change and back (the reference), then
    // the first maximise.
    Stalls measure(const QString& run)
    {
        Stalls stalls;
        e2e::OrvaneProgram orvane(dir / ("home-" + run.toStdString()), service, e2e::screenshotFolder());
        std::filesystem::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg") << "[Set]\nCheckUpdate=0\n";
        QProcessEnvironment env;
        env.insert("QT_SCALE_FACTOR", "2");
        if (!orvane.start(env)) {
            ADD_FAILURE() << "the program did not start";
            return stalls;
        }
        const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
        EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured/lstHot/lblName", isVisible))) << "no home page";
        settledStall(orvane);

        EXPECT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
        EXPECT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed))) << "no search page";
        stalls.pageChange = settledStall(orvane);
        EXPECT_TRUE(orvane.request("click btnChoiceness")["ok"].toBool());
        EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
        settledStall(orvane);

        EXPECT_TRUE(orvane.request("click tbCtrl/btnMax")["ok"].toBool());
        EXPECT_TRUE(isMaximised(orvane.waitFor("windows", isMaximised))) << "the window did not maximise";
        stalls.firstMaximise = settledStall(orvane);
        orvane.screenshot("first-maximise-" + run);
        EXPECT_EQ(orvane.stop(), 0) << "the program did not live to the end";
        return stalls;
    }
};

TEST_F(FirstMaximise, HoldsTheWindowNoLongerThanAPageChange)
{
    qint64 pageChange = 0;
    qint64 firstMaximise = -1;
    for (const char* run : {"1", "2"}) {
        const Stalls stalls = measure(run);
        ASSERT_GE(stalls.pageChange, 0) << "no page change measured in run " << run;
        ASSERT_GE(stalls.firstMaximise, 0) << "no maximise measured in run " << run;
        std::printf("run %s: page change %lld ms, first maximise %lld ms\n", run,
                    static_cast<long long>(stalls.pageChange), static_cast<long long>(stalls.firstMaximise));
        pageChange = std::max(pageChange, stalls.pageChange);
        firstMaximise = firstMaximise < 0 ? stalls.firstMaximise : std::min(firstMaximise, stalls.firstMaximise);
    }
    EXPECT_LE(firstMaximise, pageChange + kStallAllowanceMs);
}

} // namespace
