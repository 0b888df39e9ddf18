#pragma once

#include "orvane_driver.h"
#include "x11_input.h"

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

// What the end-to-end tests share: the demo service in a folder of its own, the
// screenshot folder, and the questions every flow asks of the automation socket.
namespace e2e {

inline std::filesystem::path screenshotFolder()
{
    return std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()).parent_path() / "e2e-screenshots";
}

inline bool hasWindowTitled(const QJsonObject& answer, const QString& title)
{
    for (const QJsonValue& window : answer["windows"].toArray()) {
        if (window["title"].toString() == title)
            return true;
    }
    return false;
}

inline bool hasActiveWindowNamed(const QJsonObject& answer, const QString& objectName)
{
    for (const QJsonValue& window : answer["windows"].toArray()) {
        if (window["objectName"].toString() == objectName && window["active"].toBool())
            return true;
    }
    return false;
}

// Whether the answer to "windows" lists a window of that class, an active one when
// `active`.
inline bool hasWindowOfClass(const QJsonObject& answer, const QString& className, bool active)
{
    for (const QJsonValue& window : answer["windows"].toArray()) {
        if (window["class"].toString() == className && (!active || window["active"].toBool()))
            return true;
    }
    return false;
}

// The stand-in emulator's record of its runs somewhere below the folder, once one is
// there; empty when none came within the wait limit.
inline std::filesystem::path waitForRunRecord(const std::filesystem::path& folder)
{
    std::filesystem::path record;
    testsupport::waitFor([&] {
        std::error_code ec;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
            if (entry.path().filename() == "standin-run.json")
                record = entry.path();
        }
        return !record.empty();
    });
    return record;
}

constexpr qint64 kMiB = qint64(1) << 20;

// The program's resident set at its peak so far, in bytes; -1 when it cannot be read.
inline qint64 residentPeak(OrvaneProgram& orvane)
{
    std::ifstream status("/proc/" + std::to_string(orvane.process().processId()) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return -1;
}

inline bool isVisible(const QJsonObject& widget)
{
    return widget["visible"].toBool();
}

// Opens a dialog from the menu under the avatar at the top right: true once the widget
// named `dialog` shows.
inline bool openFromAvatarMenu(OrvaneProgram& orvane, const QString& entry, const QString& dialog)
{
    if (!orvane.request("click tbAvatar")["ok"].toBool())
        return false;
    if (!isVisible(orvane.waitFor("widget " + entry, isVisible)))
        return false;
    return orvane.request("click " + entry)["ok"].toBool()
           && isVisible(orvane.waitFor("widget " + dialog, isVisible));
}

// Shows the game alone on the search page.
inline void searchGame(OrvaneProgram& orvane, const char* name)
{
    ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
    // The page's first search fills it; a search of our own goes after it.
    const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 1; };
    ASSERT_TRUE(listed(orvane.waitFor("widget lstClassfy", listed))) << "the search page listed no games";
    ASSERT_TRUE(orvane.request("set edtKeyword " + QString::fromUtf8(name))["ok"].toBool());
    // The search is made again when its answer does not come: on a machine loaded
    // far beyond its cores the answer can take longer than the program's 5 s.
    const auto found = [](const QJsonObject& list) { return list["count"].toInt() == 1; };
    QJsonObject list;
    for (int attempt = 0; attempt < 3 && !found(list); ++attempt) {
        ASSERT_TRUE(orvane.request("click btnSearch")["ok"].toBool());
        list = orvane.waitFor("widget lstClassfy", found, std::chrono::seconds(20));
    }
    ASSERT_TRUE(found(list)) << "the search did not find " << name << ": " << list["count"].toInt()
                             << " games listed for \"" << orvane.widget("edtKeyword")["text"].toString().toStdString()
                             << "\"";
}

// Gets the game the search page shows, confirming its source: from its tile, or
// from its information dialog (whose record names the interface language the
// library row then keeps).
inline void getFoundGame(OrvaneProgram& orvane, bool fromGameInfo = false)
{
    if (fromGameInfo) {
        ASSERT_TRUE(orvane.request("click lstClassfy/lbl")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget GameInfoDialog/btnStart", isVisible))) << "no information";
        ASSERT_TRUE(orvane.request("click GameInfoDialog/btnStart")["ok"].toBool());
    } else {
        ASSERT_TRUE(orvane.request("click lstClassfy/btnDownload")["ok"].toBool());
    }
    ASSERT_TRUE(isVisible(orvane.waitFor("widget SourceDialog", isVisible))) << "no source confirmation";
    ASSERT_TRUE(orvane.request("click btnOk")["ok"].toBool());
    if (fromGameInfo) {
        ASSERT_TRUE(orvane.request("click GameInfoDialog/btnClose")["ok"].toBool());
        ASSERT_FALSE(isVisible(orvane.waitFor("widget GameInfoDialog", [](const QJsonObject& dialog) {
            return !isVisible(dialog);
        })));
    }
}

// Finds the game on the search page and gets it (getFoundGame).
inline void getGame(OrvaneProgram& orvane, const char* name, bool fromGameInfo = false)
{
    ASSERT_NO_FATAL_FAILURE(searchGame(orvane, name));
    ASSERT_NO_FATAL_FAILURE(getFoundGame(orvane, fromGameInfo));
}

// Clicks the remove button of the first tile of "我的游戏"; true once the question is
// up.
inline bool askToRemoveFirstLibraryTile(OrvaneProgram& orvane)
{
    if (!orvane.request("click pageMyGame/lstMyGame/btnRemove")["ok"].toBool())
        return false;
    const auto asked = [](const QJsonObject& w) { return hasWindowTitled(w, QString::fromUtf8("提示")); };
    return asked(orvane.waitFor("windows", asked));
}

// Asks to remove the first tile of "我的游戏" and confirms with OK (Enter keeps the
// game); false when the question did not come or a step did not reach the program.
inline bool removeFirstLibraryTile(OrvaneProgram& orvane)
{
    return askToRemoveFirstLibraryTile(orvane) && orvane.request("click btnOk")["ok"].toBool();
}

// The last line of a text (a log), the line breaks at its end left out.
inline std::string lastLineOf(std::string text)
{
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text.substr(text.rfind('\n') + 1);
}

// One way a user asks the program to end.
struct QuitWay {
    const char* name;
    // Asks; `downloading`: a download runs, so the close button and the tray menu ask
    // first, and hear OK.
    std::function<void(OrvaneProgram&, bool downloading)> quit;
};

// Answers OK to the question the program asks before an end that stops a download
// (its default answer, Enter, is Cancel); nothing when it does not come.
inline void confirmEndWhileDownloading(OrvaneProgram& orvane)
{
    const auto asked = [](const QJsonObject& answer) { return hasActiveWindowNamed(answer, "MessageBox"); };
    if (asked(orvane.waitFor("windows", asked)))
        orvane.request("click MessageBox/btnOk");
}

inline void PrintTo(const QuitWay& way, std::ostream* out)
{
    *out << way.name;
}

// The tray menu's "退出", the window's close button, and SIGTERM (a logout, or kill).
inline std::vector<QuitWay> quitWays()
{
    return {
        {"TrayMenu",
         [](OrvaneProgram& orvane, bool downloading) {
             orvane.request(QString::fromUtf8("tray 退出"));
             if (downloading)
                 confirmEndWhileDownloading(orvane);
         }},
        {"CloseButton",
         [](OrvaneProgram& orvane, bool downloading) {
             orvane.request("click tbCtrl/btnClose");
             if (downloading)
                 confirmEndWhileDownloading(orvane);
         }},
        {"Signal",
         [](OrvaneProgram& orvane, bool) { ::kill(static_cast<pid_t>(orvane.process().processId()), SIGTERM); }},
    };
}

// Asks the program to end in that way and expects it gone within seconds, as a quit
// ends it. One that waited for the network instead is waited for up to the wait limit,
// so that what follows finds it ended.
inline void quitWithinSeconds(OrvaneProgram& orvane, const QuitWay& way, bool downloading)
{
    ASSERT_EQ(orvane.process().state(), QProcess::Running);
    way.quit(orvane, downloading);
    EXPECT_TRUE(orvane.process().waitForFinished(10000)) << "the program still ran 10 s after the quit";
    ASSERT_TRUE(orvane.process().state() == QProcess::NotRunning || orvane.process().waitForFinished(waitMs()));
    EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(orvane.process().exitCode(), 0);
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("ORVANE_TEST_WM_PID"))
            GTEST_SKIP() << "needs an X server with a window manager (run through run_with_openbox.sh)";
        ASSERT_TRUE(x11input::waitForWindowManager()) << "openbox did not start";
        ASSERT_FALSE(service.base.empty()) << "the demo service did not start";
    }

    // Waits for the home page and lets the demo service's update offer (5 s after the
    // start) come and go, so that no dialog stands in front of the next step.
    static bool reachHomeWithoutOffer(OrvaneProgram& orvane)
    {
        if (!isVisible(orvane.waitFor("widget pageFeatured", isVisible)))
            return false;
        if (isVisible(orvane.waitFor("widget UpdateDialog", isVisible)))
            orvane.request("click btnCancel");
        return true;
    }

    // Clicks the first get button (the home page's first game) and confirms the
    // source question when it comes; false when a click did not reach the program.
    static bool getFirstGame(OrvaneProgram& orvane)
    {
        if (!orvane.request("click btnDownload")["ok"].toBool())
            return false;
        return !isVisible(orvane.waitFor("widget SourceDialog", isVisible))
            || orvane.request("click btnOk")["ok"].toBool();
    }

    testsupport::TempDir dir;
    testsupport::DemoService service{dir / "demo"};
};

} // namespace e2e
