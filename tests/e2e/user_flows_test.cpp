// Flows a user walks after the first start: a failing service and its retry, a filtered
// search, pausing and resuming a download, a language change with its restart, and the
// program's own quit. Screenshots of each step land in the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <QJsonDocument>

#include <nlohmann/json.hpp>

namespace {

using e2e::isVisible;
class UserFlows : public e2e::ProgramTest {
protected:
    // Starts the program and opens the search page: the number of games it first
    // lists, 0 when it lists none.
    static int openSearchPage(e2e::OrvaneProgram& orvane)
    {
        if (!orvane.start() || !reachHomeWithoutOffer(orvane) || !orvane.request("click btnClassify")["ok"].toBool())
            return 0;
        const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
        return orvane.waitFor("widget lstClassfy", listed)["count"].toInt();
    }
};

TEST_F(UserFlows, FailingServiceShowsTheFailurePageAndRetryRecovers)
{
    ASSERT_TRUE(service.misbehave({{"fail", {{"/clientapi/", 500}}}}));
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());

    const QJsonObject retry = orvane.waitFor("widget btnTry2", isVisible);
    orvane.screenshot("service-failed");
    ASSERT_TRUE(isVisible(retry)) << "the failure page did not show";
    EXPECT_EQ(retry["text"].toString(), QString::fromUtf8("重试"));
    EXPECT_FALSE(isVisible(orvane.widget("pageFeatured")));

    ASSERT_TRUE(service.misbehave({}));
    ASSERT_TRUE(orvane.request("click btnTry2")["ok"].toBool());
    const QJsonObject home = orvane.waitFor("widget pageFeatured", isVisible);
    orvane.screenshot("service-recovered");
    EXPECT_TRUE(isVisible(home)) << "the retry did not reach the home page";
    EXPECT_FALSE(isVisible(orvane.widget("btnTry2")));
}

TEST_F(UserFlows, ClassifyPageSearchesWithFilters)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    const int unfiltered = openSearchPage(orvane);
    orvane.screenshot("classify-all");
    ASSERT_GT(unfiltered, 0) << "the classify page listed no games";

    // Each pick searches again; fighting games in Japanese are a few of the catalogue.
    ASSERT_TRUE(orvane.request(QString::fromUtf8("set cbCategory 格斗"))["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget cbCategory", [](const QJsonObject& box) {
        return box["text"].toString() == QString::fromUtf8("格斗");
    })));
    ASSERT_TRUE(orvane.request(QString::fromUtf8("set cbLanguage 日文"))["ok"].toBool());
    const QJsonObject filtered = orvane.waitFor("widget lstClassfy", [unfiltered](const QJsonObject& list) {
        return list["count"].toInt() > 0 && list["count"].toInt() < unfiltered;
    });
    orvane.screenshot("classify-filtered");
    EXPECT_GT(filtered["count"].toInt(), 0);
    EXPECT_LT(filtered["count"].toInt(), unfiltered);
    EXPECT_EQ(orvane.widget("cbLanguage")["text"].toString(), QString::fromUtf8("日文"));

    ASSERT_TRUE(orvane.request("click btnReset")["ok"].toBool());
    EXPECT_EQ(orvane.waitFor("widget lstClassfy", [unfiltered](const QJsonObject& list) {
        return list["count"].toInt() == unfiltered;
    })["count"].toInt(), unfiltered) << "reset did not bring back every game";
}

// A search that cannot load (the service is down) or a keyword that cannot be searched
// is told, and the page's controls go back to what its tiles show.
TEST_F(UserFlows, ASearchThatFailsPutsTheControlsBackToTheTilesAndSaysWhy)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    const int unfiltered = openSearchPage(orvane);
    ASSERT_GT(unfiltered, 0) << "the search page listed no games";
    const QString all = orvane.widget("cbEmulator")["text"].toString();

    const struct {
        const char* name;
        bool serviceDown;
        const char* set;      // the control and the text set in it
        const char* click;    // then clicked, when not empty
        const char* told;
    } cases[] = {
        {"platform", true, "cbEmulator GBA", "", "500"},
        {"keyword", true, "edtKeyword Fighter", "btnSearch", "500"},
        {"keyword with |", false, "edtKeyword a|b", "btnSearch", "“|”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(service.misbehave(c.serviceDown ? nlohmann::json{{"fail", {{"/clientapi/", 500}}}}
                                                    : nlohmann::json::object()));
        orvane.waitFor("widget QtToast", [](const QJsonObject& toast) { return !isVisible(toast); });
        ASSERT_TRUE(orvane.request(QString::fromUtf8("set ") + QString::fromUtf8(c.set))["ok"].toBool());
        if (*c.click)
            ASSERT_TRUE(orvane.request(QString("click ") + c.click)["ok"].toBool());
        const QJsonObject toast = orvane.waitFor("widget QtToast", isVisible);
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(800)); // it slides in
        orvane.screenshot(QString("search-failed-%1").arg(QString(c.name).replace(' ', '-').remove('|')));
        ASSERT_TRUE(isVisible(toast)) << "nothing was told";
        EXPECT_TRUE(toast["text"].toString().contains(QString::fromUtf8(c.told))) << toast["text"].toString().toStdString();
        EXPECT_EQ(orvane.widget("cbEmulator")["text"].toString(), all);
        EXPECT_EQ(orvane.widget("edtKeyword")["text"].toString(), QString());
        EXPECT_EQ(orvane.widget("lstClassfy")["count"].toInt(), unfiltered) << "the tiles stay";
    }
}

// 重置 after a keyword search: every control back to 全部 and the tiles with them,
// those of the whole catalogue again.
TEST_F(UserFlows, ResetAfterAKeywordSearchShowsTheTilesOfTheResetQuery)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    const int unfiltered = openSearchPage(orvane);
    ASSERT_GT(unfiltered, 0) << "the search page listed no games";
    const QString all = orvane.widget("cbEmulator")["text"].toString();

    ASSERT_TRUE(orvane.request(QString::fromUtf8("set edtKeyword 机甲"))["ok"].toBool());
    ASSERT_TRUE(orvane.request("click btnSearch")["ok"].toBool());
    const auto fewer = [unfiltered](const QJsonObject& list) {
        return list["count"].toInt() > 0 && list["count"].toInt() < unfiltered;
    };
    ASSERT_TRUE(fewer(orvane.waitFor("widget lstClassfy", fewer))) << "the keyword was not searched";
    orvane.screenshot("reset-before");

    ASSERT_TRUE(orvane.request("click btnReset")["ok"].toBool());
    const auto everything = [unfiltered](const QJsonObject& list) { return list["count"].toInt() == unfiltered; };
    const QJsonObject list = orvane.waitFor("widget lstClassfy", everything);
    orvane.screenshot("reset-after");
    EXPECT_TRUE(everything(list)) << list["count"].toInt() << " tiles after the reset";
    EXPECT_EQ(orvane.widget("edtKeyword")["text"].toString(), QString());
    for (const char* box : {"cbCategory", "cbLanguage", "cbEmulator"})
        EXPECT_EQ(orvane.widget(box)["text"].toString(), all) << box;
}

// A search taken over by a newer one while the service hangs on the older: the older is
// cancelled at once and says nothing over the newer's tiles.
TEST_F(UserFlows, ASearchTakenOverByANewerOneSaysNothing)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    const int unfiltered = openSearchPage(orvane);
    ASSERT_GT(unfiltered, 0) << "the search page listed no games";
    // Searched once, the newer search is answered from the program's answer cache.
    ASSERT_TRUE(orvane.request("set edtKeyword Fighter")["ok"].toBool());
    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
    const auto fighters = [unfiltered](const QJsonObject& list) {
        return list["count"].toInt() > 0 && list["count"].toInt() < unfiltered;
    };
    const int found = orvane.waitFor("widget lstClassfy", fighters)["count"].toInt();
    ASSERT_LT(found, unfiltered) << "the keyword was not searched";

    ASSERT_TRUE(service.misbehave({{"drip_paths", {{"/clientapi/", 1000}}}}));
    ASSERT_TRUE(orvane.request(QString::fromUtf8("set edtKeyword 机甲"))["ok"].toBool());
    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget LoadingWidget2", isVisible))) << "the older search did not wait";
    ASSERT_TRUE(orvane.request("set edtKeyword Fighter")["ok"].toBool());
    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());

    // Both searches are over once no busy overlay is left.
    const QJsonObject overlay = orvane.waitFor("widget LoadingWidget2", [](const QJsonObject& w) { return !isVisible(w); });
    orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(800)); // a toast slides in
    orvane.screenshot("search-taken-over");
    ASSERT_FALSE(isVisible(overlay)) << "the older search still waits";
    const QJsonObject toast = orvane.widget("QtToast");
    EXPECT_FALSE(isVisible(toast)) << toast["text"].toString().toStdString();
    EXPECT_EQ(orvane.widget("lstClassfy")["count"].toInt(), found);
    EXPECT_EQ(orvane.widget("edtKeyword")["text"].toString(), "Fighter");
}

// A keyword typed and searched at once with Return: its suggestions, asked for while
// the user typed, do not open over the results afterwards.
TEST_F(UserFlows, SearchWithReturnLeavesNoSuggestionsOverTheResults)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    const int unfiltered = openSearchPage(orvane);
    ASSERT_GT(unfiltered, 0) << "the search page listed no games";

    ASSERT_TRUE(orvane.request("set edtKeyword Fighter")["ok"].toBool());
    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
    ASSERT_TRUE(orvane.waitFor("widget lstClassfy", [unfiltered](const QJsonObject& list) {
        return list["count"].toInt() > 0 && list["count"].toInt() < unfiltered;
    })["count"].toInt() < unfiltered) << "the keyword was not searched";
    // The suggestions would come 400 ms after the typing, and their answer after that.
    const auto suggesting = [](const QJsonObject& answer) {
        for (const QJsonValue& window : answer["windows"].toArray()) {
            if (window["class"].toString() == "QListView")
                return true;
        }
        return false;
    };
    const QJsonObject windows = orvane.waitFor("windows", suggesting, std::chrono::milliseconds(2000));
    orvane.screenshot("search-with-return");
    EXPECT_FALSE(suggesting(windows)) << "the suggestion list opened over the results";
}

// Folded to icons, the navigation names each button in its tool tip; unfolded, the
// names stand beside the icons.
TEST_F(UserFlows, FoldedNavigationNamesItsButtonsInToolTips)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    const char* const buttons[] = {"btnChoiceness", "btnClassify", "btnMyGame", "btnDownloadMgr"};
    for (const bool folded : {true, false}) {
        SCOPED_TRACE(folded ? "folded" : "unfolded");
        ASSERT_TRUE(orvane.request("click tbFold")["ok"].toBool());
        const auto done = [folded](const QJsonObject& nav) { return (nav["w"].toInt() <= 100) == folded; };
        ASSERT_TRUE(done(orvane.waitFor("widget wigLeftNav", done)));
        orvane.screenshot(folded ? "navigation-folded" : "navigation-unfolded");
        for (const char* name : buttons) {
            const QJsonObject button = orvane.widget(name);
            EXPECT_FALSE(button["text"].toString().isEmpty()) << name;
            EXPECT_EQ(button["toolTip"].toString(), folded ? button["text"].toString() : QString()) << name;
        }
        EXPECT_FALSE(orvane.widget("tbFold")["toolTip"].toString().isEmpty());
        if (folded && x11input::available()) {
            // As the pointer rests on a button.
            const QJsonObject button = orvane.widget("btnClassify");
            x11input::moveTo(QPoint(button["x"].toInt() + button["w"].toInt() / 2, button["y"].toInt() + button["h"].toInt() / 2));
            const QJsonObject tip = orvane.waitFor("widget qtooltip_label", isVisible);
            orvane.screenshot("navigation-folded-tool-tip");
            EXPECT_EQ(tip["text"].toString(), button["text"].toString());
            x11input::moveTo(QPoint(button["x"].toInt() + 400, button["y"].toInt()));
        }
    }
}

// A download kept running by a slow service is paused and resumed from the download
// page's header, then finishes. A header button with no row ticked does nothing and
// says so, never that it did something.
TEST_F(UserFlows, DownloadPagePausesAndResumesADownload)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(getFirstGame(orvane));
    ASSERT_TRUE(service.misbehave({{"delay_ms", 2000}}));

    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget lblSpeed", isVisible))) << "the download page shows no row";
    orvane.screenshot("download-running");
    for (const char* button : {"btnRemove", "btnPause"}) {
        SCOPED_TRACE(button);
        orvane.waitFor("widget QtToast", [](const QJsonObject& toast) { return !isVisible(toast); });
        ASSERT_TRUE(orvane.request(QString("click ") + button)["ok"].toBool());
        const QJsonObject toast = orvane.waitFor("widget QtToast", isVisible);
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(800)); // it slides in
        orvane.screenshot(QString("download-page-%1-nothing-ticked").arg(button));
        EXPECT_EQ(toast["text"].toString(), QString::fromUtf8("请先勾选下载任务"));
        EXPECT_TRUE(isVisible(orvane.widget("lblSpeed"))) << "the row went";
    }
    ASSERT_TRUE(orvane.request("click chkAll")["ok"].toBool());
    ASSERT_TRUE(orvane.waitFor("widget chk", [](const QJsonObject& box) { return box["checked"].toBool(); })["checked"].toBool());
    ASSERT_TRUE(orvane.request("click btnPause")["ok"].toBool());
    const auto paused = [](const QJsonObject& state) { return state["text"].toString() == QString::fromUtf8("已暂停"); };
    const QJsonObject state = orvane.waitFor("widget lblSpeed", paused);
    orvane.screenshot("download-paused");
    ASSERT_TRUE(paused(state)) << state["text"].toString().toStdString();

    ASSERT_TRUE(service.misbehave({}));
    ASSERT_TRUE(orvane.request("click btnStart")["ok"].toBool());
    const auto finished = [](const QJsonObject& state) { return state["text"].toString() == QString::fromUtf8("下载成功"); };
    const QJsonObject done = orvane.waitFor("widget lblSpeed", finished);
    orvane.screenshot("download-resumed");
    EXPECT_TRUE(finished(done)) << done["text"].toString().toStdString();
}

// English in the settings: Enter on the restart question keeps the program running;
// confirmed with OK, the program restarts itself (a new process) and comes back in
// English.
TEST_F(UserFlows, LanguageChangeRestartsInEnglish)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(reachHomeWithoutOffer(orvane));
    ASSERT_TRUE(orvane.request("click tbAvatar")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget btnSetting", isVisible)));
    ASSERT_TRUE(orvane.request("click btnSetting")["ok"].toBool());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget rbEN", isVisible))) << "the settings did not open";
    orvane.screenshot("settings");
    const auto asked = [](const QJsonObject& w) { return e2e::hasActiveWindowNamed(w, "MessageBox"); };
    ASSERT_TRUE(orvane.request("click rbEN")["ok"].toBool());
    ASSERT_TRUE(asked(orvane.waitFor("windows", asked))) << "no restart question";
    orvane.screenshot("settings-restart-question");
    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
    ASSERT_FALSE(asked(orvane.waitFor("windows", [&](const QJsonObject& w) { return !asked(w); })));
    EXPECT_FALSE(orvane.process().waitForFinished(1000)) << "Enter on the restart question restarted the program";

    ASSERT_TRUE(orvane.request("click rbEN")["ok"].toBool());
    ASSERT_TRUE(asked(orvane.waitFor("windows", asked))) << "no restart question the second time";
    ASSERT_TRUE(orvane.request("click MessageBox/btnOk")["ok"].toBool());

    ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs())) << "the program did not end for its restart";
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    ASSERT_TRUE(orvane.attachToRestartedCopy()) << "no restarted copy answered";
    const auto english = [](const QJsonObject& w) { return e2e::hasWindowTitled(w, "Orvane"); };
    EXPECT_TRUE(english(orvane.waitFor("windows", english)));
    EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    orvane.screenshot("restarted-in-english");
    EXPECT_EQ(orvane.widget("btnClassify")["text"].toString(), "Browse");
}

TEST_F(UserFlows, AutomationQuitEndsTheProgramWithZero)
{
    e2e::OrvaneProgram orvane(dir / "home", service, e2e::screenshotFolder());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    orvane.screenshot("before-quit");

    ASSERT_TRUE(orvane.request("quit")["ok"].toBool());
    ASSERT_TRUE(orvane.process().state() == QProcess::NotRunning || orvane.process().waitForFinished(e2e::waitMs()));
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process().exitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(orvane.dataDir() / "Orvane.dmp"))
        << testsupport::readFile(orvane.dataDir() / "Orvane.dmp");
}

} // namespace
