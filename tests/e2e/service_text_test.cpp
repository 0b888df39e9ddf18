// Names and texts of a service that puts markup in them, as the real program shows
// them: the markup's characters, never bold text, a link or a picture read from a
// local file; and names too long for the file system, cut where they name files.
// Screenshots of each step land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include "support/shown_text.h"
#include "support/stall_meter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using e2e::isVisible;
using ServiceText = e2e::ProgramTest;
using namespace std::chrono_literals;

const QString kMarkup = QStringLiteral("<b>Hostile</b>");

TEST_F(ServiceText, MarkupFromTheServiceShowsAsText)
{
    ASSERT_TRUE(service.misbehave({{"hostile_names", true}}));
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));

    const QJsonObject name = orvane.waitFor("widget lstHot/lblName", isVisible);
    orvane.screenshot("hostile-home");
    EXPECT_TRUE(name["text"].toString().startsWith(kMarkup)) << name["text"].toString().toStdString();
    EXPECT_FALSE(name["richText"].toBool());
    EXPECT_TRUE(testsupport::shownToolTip(name["toolTip"].toString()).startsWith(kMarkup))
        << name["toolTip"].toString().toStdString();

    // The update offer comes 5 s after the start, with the service's release notes.
    ASSERT_TRUE(isVisible(orvane.waitFor("widget UpdateDialog", isVisible)));
    orvane.screenshot("hostile-release-notes");
    EXPECT_TRUE(orvane.widget("edtContent")["text"].toString().startsWith(kMarkup))
        << orvane.widget("edtContent")["text"].toString().toStdString();
    ASSERT_TRUE(orvane.request("click btnCancel")["ok"].toBool());

    ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnSetting", isVisible)));
    ASSERT_TRUE(orvane.request("click btnSetting")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnEmu", isVisible)));
    ASSERT_TRUE(orvane.request("click btnEmu")["ok"].toBool());
    const QJsonObject description = orvane.waitFor("widget lstEmu/lblDesc", isVisible);
    orvane.screenshot("hostile-emulator-cards");
    EXPECT_TRUE(description["text"].toString().startsWith(kMarkup)) << description["text"].toString().toStdString();
    EXPECT_FALSE(description["richText"].toBool());
}

// Game names that cost a layout more than any name should, each as long as a name may
// be kept whole: accents each behind a character drawn as nothing (which the layout
// drops and whose accents it stacks on the letter all the same), or a run that the
// text's segmentation keeps as one character. The home page and the search page come
// up stalling the window no longer than with ordinary names, measured in the same test
// by the program's own stall.
struct CostlyNameCase {
    const char* name;
    std::string text;
};

void PrintTo(const CostlyNameCase& c, std::ostream* out)
{
    *out << c.name;
}

std::string repeatedText(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

CostlyNameCase accentsBehind(const char* name, const std::string& invisible)
{
    return {name, "A" + repeatedText("\u0301" + invisible, 1365)};
}

class CostlyNames : public e2e::ProgramTest, public ::testing::WithParamInterface<CostlyNameCase> {
protected:
    // The program's longest stall on the home page and then on the search page, with
    // the demo service switched to `mode`.
    std::pair<qint64, qint64> walk(const nlohmann::json& mode, const std::string& run)
    {
        EXPECT_TRUE(service.misbehave(mode));
        e2e::OrvaneProgram orvane(dir / ("home-" + run), service, e2e::screenshotFolder());
        std::filesystem::create_directories(orvane.dataDir());
        std::ofstream(orvane.dataDir() / "orvane.cfg") << "[Set]\nCheckUpdate=0\n";
        if (!orvane.start()) {
            ADD_FAILURE() << "the program did not start";
            return {-1, -1};
        }
        const auto settled = [&orvane] { orvane.waitFor("windows", [](const QJsonObject&) { return false; }, 300ms); };
        EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured/lstHot/lblName", isVisible))) << "no home page";
        settled();
        const qint64 home = orvane.request("stall")["longestMs"].toInteger(-1);
        orvane.screenshot(QString("costly-names-%1-home").arg(QString::fromStdString(run)));
        const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
        EXPECT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
        EXPECT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed))) << "no search page";
        settled();
        const qint64 search = orvane.request("stall")["longestMs"].toInteger(-1);
        orvane.screenshot(QString("costly-names-%1-search").arg(QString::fromStdString(run)));
        EXPECT_EQ(orvane.stop(), 0) << "the program did not live to the end";
        return {home, search};
    }
};

TEST_P(CostlyNames, StallTheWindowNoLongerThanOrdinaryNames)
{
    constexpr qint64 kAllowanceMs = testsupport::stallAllowance(std::chrono::milliseconds(100)).count();
    // Runs with ordinary and with costly names take turns, two of each. A page's
    // reference is the longer of its two ordinary stalls and its measure the shorter
    // of its two others: a busy moment of the machine in one run does not decide,
    // while a stall that the names cause shows in both.
    const nlohmann::json names = {{"gamename", GetParam().text}, {"orgname", GetParam().text}};
    qint64 homeReference = 0, searchReference = 0;
    qint64 home = INT64_MAX, search = INT64_MAX;
    for (const char* turn : {"1", "2"}) {
        const auto [ordinaryHome, ordinarySearch] =
            walk(nlohmann::json::object(), std::string(GetParam().name) + "-reference-" + turn);
        homeReference = std::max(homeReference, ordinaryHome);
        searchReference = std::max(searchReference, ordinarySearch);
        const auto [costlyHome, costlySearch] = walk({{"replace", names}}, std::string(GetParam().name) + "-" + turn);
        home = std::min(home, costlyHome);
        search = std::min(search, costlySearch);
    }
    std::printf("home %lld ms (reference %lld ms), search %lld ms (reference %lld ms)\n", static_cast<long long>(home),
                static_cast<long long>(homeReference), static_cast<long long>(search),
                static_cast<long long>(searchReference));
    EXPECT_LE(home, homeReference + kAllowanceMs) << "home page";
    EXPECT_LE(search, searchReference + kAllowanceMs) << "search page";
}

INSTANTIATE_TEST_SUITE_P(
    Names, CostlyNames,
    ::testing::Values(accentsBehind("accents_behind_word_joiners", "\u2060"),
                      accentsBehind("accents_behind_non_joiners", "\u200C"),
                      accentsBehind("accents_behind_soft_hyphens", "\u00AD"),
                      accentsBehind("accents_behind_bidi_overrides", "\u202E"),
                      accentsBehind("accents_behind_tag_characters", "\U000E0041"),
                      CostlyNameCase{"emoji_joined_without_end", repeatedText("\U0001F468\u200D", 1365)},
                      CostlyNameCase{"hangul_jamo_run", repeatedText("\u1100", 2730)},
                      CostlyNameCase{"prepended_marks_run", repeatedText("\u0600", 2730) + "A"}),
    [](const auto& info) { return std::string(info.param.name); });

// Names longer than the file system takes: an emulator's name makes its folder and
// its archive's name. They are cut, by bytes at a character boundary, and a get that
// brings the emulator finishes.
TEST_F(ServiceText, NamesTooLongForTheFileSystemAreCutAndTheGetFinishes)
{
    std::string longName;
    for (int i = 0; i < 30; ++i)
        longName += "\xe6\xa8\xa1\xe6\x8b\x9f\xe5\x99\xa8 "; // 10 bytes each
    ASSERT_TRUE(service.misbehave({{"replace", {{"name", longName}}}}));
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(getFirstGame(orvane));

    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    const auto ended = [](const QJsonObject& state) {
        return state["text"].toString() == QString::fromUtf8("下载成功") || state["text"].toString().contains("失败");
    };
    const QJsonObject state = orvane.waitFor("widget lblSpeed", ended);
    orvane.screenshot("long-names-downloaded");
    EXPECT_EQ(state["text"].toString(), QString::fromUtf8("下载成功")) << state["text"].toString().toStdString();

    std::vector<std::string> emulatorFolders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(orvane.dataDir() / "Emulator")) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && name.rfind(longName.substr(0, 10), 0) == 0)
            emulatorFolders.push_back(name);
    }
    ASSERT_EQ(emulatorFolders.size(), 1u);
    EXPECT_LE(emulatorFolders.front().size(), 255u);
    const std::string& folder = emulatorFolders.front();
    EXPECT_EQ(longName.rfind(folder, 0), 0u);
    EXPECT_EQ(QString::fromUtf8(folder.c_str()).toStdString(), folder) << "not cut at a character boundary";
}

} // namespace
