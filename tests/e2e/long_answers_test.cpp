// Every kind of text of every answer half a megabyte long, without naming the members:
// the demo service lengthens the first string of each member name in each answer
// (answers of up to 8 MiB, half the size any answer may have), and the start-up
// failure's message and the typed keyword are a megabyte. In other runs every name and
// description is a letter under 3000 combining accents, which cost seconds to lay out. The program walks through its steps (home, search page, game
// information and its picture viewer, get, download page, emulator cards, a search
// kept in the history, the start-up failure label) and comes through each with its
// longest stall within 0.1 s (0.4 s under the sanitizer) of the same step in runs
// with untouched answers, made in turn with them; and it lives to the end. The stalls are measured inside the program
// (the automation socket's "stall") and printed; screenshots land in the build
// folder's e2e-screenshots. Texts of 16 MiB are cut where they are read as these are
// (tests/utils/web/service_text_test.cpp).

#include "e2e_fixture.h"

#include "support/stall_meter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

using e2e::isVisible;
using namespace std::chrono_literals;

constexpr qint64 kStallAllowanceMs = testsupport::stallAllowance(std::chrono::milliseconds(100)).count();

constexpr size_t kLongTextBytes = size_t(1) << 20;
constexpr size_t kLengthenedBytes = kLongTextBytes / 2;

// "A" under 3000 combining acute accents: a short text that is costly to lay out.
std::string stackedMarks()
{
    std::string text = "A";
    for (int i = 0; i < 3000; ++i)
        text += "\xCC\x81";
    return text;
}

// Words of Chinese and Latin letters, up to the size given.
QString typedText(size_t bytes)
{
    const QString word = QString::fromUtf8("超长的搜索 keyword ");
    return word.repeated(static_cast<qsizetype>(bytes / static_cast<size_t>(word.toUtf8().size()) + 1));
}

// The last lines of the program's log, each cut to a line's width.
std::string logEnd(const e2e::OrvaneProgram& orvane)
{
    const std::string log = testsupport::readFilesInOrder(orvane.dataDir() / "logs");
    std::string end;
    size_t lineStart = log.size() > 200000 ? log.size() - 200000 : 0;
    while (lineStart < log.size()) {
        const size_t lineEnd = std::min(log.find('\n', lineStart), log.size());
        end += log.substr(lineStart, std::min<size_t>(lineEnd - lineStart, 300)) + "\n";
        lineStart = lineEnd + 1;
    }
    return end.size() > 6000 ? end.substr(end.size() - 6000) : end;
}

// The longest stall of each step, by step name.
using Stalls = std::map<std::string, qint64>;

class LongServiceAnswers : public e2e::ProgramTest {
protected:
    // The longest stall since the previous call, recorded for the step.
    void endStep(e2e::OrvaneProgram& orvane, Stalls& stalls, const std::string& step, const QString& run)
    {
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, 300ms); // what opened is drawn
        stalls[step] = orvane.request("stall")["longestMs"].toInteger(-1);
        orvane.screenshot(QString("long-answers-%1-%2").arg(run, QString::fromStdString(step)));
    }

    // One walk through the steps with the demo service switched to `mode` (an empty
    // one leaves the answers untouched) and `keyword` typed; the stalls of its steps.
    Stalls walk(const nlohmann::json& mode, const QString& keyword, const QString& run)
    {
        Stalls stalls;
        EXPECT_TRUE(service.misbehave(mode));
        const std::filesystem::path home = dir / ("home-" + run.toStdString());
        e2e::OrvaneProgram orvane(home, service, e2e::screenshotFolder());
        std::filesystem::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg") << "[Set]\nCheckUpdate=0\n";
        if (!orvane.start()) {
            ADD_FAILURE() << "the program did not start";
            return stalls;
        }
        const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
        const auto gone = [](const QJsonObject& widget) { return !isVisible(widget); };

        EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured/lstHot/lblName", isVisible))) << "no home page";
        endStep(orvane, stalls, "home", run);

        EXPECT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
        EXPECT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed))) << "no search page";
        endStep(orvane, stalls, "search page", run);

        EXPECT_TRUE(orvane.request("click lstClassfy/lbl")["ok"].toBool());
        EXPECT_TRUE(isVisible(orvane.waitFor("widget GameInfoDialog/wigBanner", isVisible))) << "no game information";
        endStep(orvane, stalls, "game information", run);
        // The strip opens the viewer once its screenshots have arrived.
        const bool viewer = testsupport::waitFor([&] {
            return orvane.request("click GameInfoDialog/wigBanner")["ok"].toBool()
                && isVisible(orvane.waitFor("widget PictureDialog", isVisible, 1s));
        });
        EXPECT_TRUE(viewer) << "no picture viewer";
        endStep(orvane, stalls, "picture viewer", run);
        orvane.request("click PictureDialog/btnClose");
        orvane.waitFor("widget PictureDialog", gone);
        orvane.request("click GameInfoDialog/btnClose");
        orvane.waitFor("widget GameInfoDialog", gone);

        EXPECT_TRUE(orvane.request("click lstClassfy/btnDownload")["ok"].toBool());
        if (isVisible(orvane.waitFor("widget SourceDialog", isVisible, 3s)))
            orvane.request("click SourceDialog/btnOk");
        endStep(orvane, stalls, "get", run);

        EXPECT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
        const auto ended = [](const QJsonObject& state) {
            const QString text = state["text"].toString();
            return text == QString::fromUtf8("下载成功") || text.contains(QString::fromUtf8("失败"));
        };
        EXPECT_TRUE(ended(orvane.waitFor("widget lstDownload/lblSpeed", ended)))
            << "the get did not end; the log ends:\n" << logEnd(orvane);
        endStep(orvane, stalls, "download page", run);

        EXPECT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "SettingDialog"));
        EXPECT_TRUE(orvane.request("click btnEmu")["ok"].toBool());
        EXPECT_TRUE(isVisible(orvane.waitFor("widget lstEmu/lblDesc", isVisible))) << "no emulator cards";
        endStep(orvane, stalls, "emulator cards", run);
        orvane.request("click SettingDialog/btnClose");
        orvane.waitFor("widget SettingDialog", gone);

        EXPECT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
        EXPECT_TRUE(orvane.request("set edtKeyword " + keyword)["ok"].toBool());
        EXPECT_TRUE(orvane.request("click btnSearch")["ok"].toBool());
        orvane.waitFor("widget LoadingWidget2", gone);
        EXPECT_TRUE(orvane.request("set edtKeyword ")["ok"].toBool());
        EXPECT_TRUE(orvane.request("key Backspace")["ok"].toBool()); // the history comes up
        endStep(orvane, stalls, "search history", run);

        EXPECT_EQ(orvane.stop(), 0) << "the program did not live to the end";
        return stalls;
    }

    // The start-up chain's first request fails with the service's message; the stall
    // from the start to the failure label.
    qint64 startUpFailure(const std::string& message, const QString& run)
    {
        EXPECT_TRUE(service.misbehave({{"status", -3}, {"msg", message}}));
        e2e::OrvaneProgram orvane(dir / ("failing-" + run.toStdString()), service, e2e::screenshotFolder());
        if (!orvane.start()) {
            ADD_FAILURE() << "the program did not start";
            return -1;
        }
        EXPECT_TRUE(isVisible(orvane.waitFor("widget LoadingWidget/lblTimerout", isVisible))) << "no failure label";
        Stalls stalls;
        endStep(orvane, stalls, "start-up failure", run);
        EXPECT_EQ(orvane.stop(), 0) << "the program did not live to the end";
        return stalls["start-up failure"];
    }
};

TEST_F(LongServiceAnswers, EveryStepStallsNoLongerThanWithOrdinaryTexts)
{
    // Runs with ordinary texts, long texts and stacked accents take turns, two of each.
    // A step's reference is the longer of its two ordinary stalls and its measure the
    // shorter of its two others of a kind: a busy moment of the machine in one run does
    // not decide, while a stall that the texts cause shows in both.
    const QString ordinaryKeyword = QString::fromUtf8("魂斗罗");
    const std::string ordinaryMessage = "服务暂停";
    const QString longText = typedText(kLongTextBytes);
    const std::string marks = stackedMarks();
    const nlohmann::json markedTexts = {{"gamename", marks}, {"orgname", marks}, {"description", marks},
                                        {"desc", marks}, {"share_name", marks}};
    Stalls reference;
    Stalls lengthened;
    Stalls marked;
    for (const char* turn : {"1", "2"}) {
        const QString ordinaryRun = QString("reference-%1").arg(turn);
        Stalls ordinary = walk(nlohmann::json::object(), ordinaryKeyword, ordinaryRun);
        ordinary["start-up failure"] = startUpFailure(ordinaryMessage, ordinaryRun);
        const QString longRun = QString("long-%1").arg(turn);
        Stalls withLongTexts = walk({{"lengthen", kLengthenedBytes}}, longText, longRun);
        withLongTexts["start-up failure"] = startUpFailure(longText.toStdString(), longRun);
        for (const auto& [step, stall] : ordinary)
            reference[step] = std::max(reference[step], stall);
        for (const auto& [step, stall] : withLongTexts)
            lengthened[step] = lengthened.count(step) ? std::min(lengthened[step], stall) : stall;
        const Stalls withMarks = walk({{"replace", markedTexts}}, ordinaryKeyword, QString("marks-%1").arg(turn));
        for (const auto& [step, stall] : withMarks)
            marked[step] = marked.count(step) ? std::min(marked[step], stall) : stall;
    }

    for (const auto& [step, stall] : reference) {
        ASSERT_TRUE(lengthened.count(step)) << step << " was not reached with long texts";
        std::printf("%-18s reference %5lld ms  long texts %5lld ms", step.c_str(), static_cast<long long>(stall),
                    static_cast<long long>(lengthened.at(step)));
        EXPECT_LE(lengthened.at(step), stall + kStallAllowanceMs) << step;
        if (marked.count(step)) {  // the start-up failure has no marked run
            std::printf("  stacked accents %5lld ms", static_cast<long long>(marked.at(step)));
            EXPECT_LE(marked.at(step), stall + kStallAllowanceMs) << step << " with stacked accents";
        }
        std::printf("\n");
    }
}

} // namespace
