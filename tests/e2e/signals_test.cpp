// The program asked to end from outside while a download runs: by a logout or kill
// (SIGTERM), Ctrl+C in its terminal (SIGINT) or its terminal going away (SIGHUP). It
// must end as its own quit does and keep what a quit keeps: the partial download, the
// download's row (back as paused at the next start) and the settings.

#include "e2e_fixture.h"

#include <QJsonDocument>

#include <csignal>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;
using e2e::lastLineOf;

// The partial files of the transfers under the folder.
std::vector<fs::path> partialDownloads(const fs::path& folder)
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".cache")
            found.push_back(it->path());
    }
    return found;
}

bool shownPaused(const QJsonObject& state)
{
    return state["text"].toString() == QString::fromUtf8("已暂停");
}

struct SignalCase {
    const char* name;
    int signal;
};

void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

class EndOnSignal : public e2e::ProgramTest, public ::testing::WithParamInterface<SignalCase> {
protected:
    void SetUp() override
    {
        // No update offer to wait for.
        fs::create_directories(dataDir());
        std::ofstream(dataDir() / "orvane.cfg") << "[Set]\nCheckUpdate=0\n";
        ProgramTest::SetUp();
    }

    fs::path home() const { return dir / "home"; }
    fs::path dataDir() const { return home() / ".local/share/Orvane"; }
};

TEST_P(EndOnSignal, EndsAsTheQuitDoesAndKeepsTheRunningDownload)
{
    const SignalCase& c = GetParam();
    fs::path partial;
    {
        e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
        ASSERT_TRUE(getFirstGame(orvane));
        // Every answer comes late from here on, so the transfer stays open a while.
        ASSERT_TRUE(service.misbehave({{"delay_ms", 2500}}));
        // The page switch is kept in memory only, until the settings are written.
        ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget lblSpeed", isVisible))) << "the download page shows no row";
        // Each request of the download waits for the slow service: longer than most waits.
        orvane.waitFor("windows", [&](const QJsonObject&) { return !partialDownloads(home()).empty(); },
                       std::chrono::seconds(90));
        const std::vector<fs::path> running = partialDownloads(home());
        ASSERT_FALSE(running.empty()) << "no transfer began";
        partial = running.front();

        ASSERT_EQ(::kill(static_cast<pid_t>(orvane.process().processId()), c.signal), 0);
        ASSERT_TRUE(orvane.process().state() == QProcess::NotRunning || orvane.process().waitForFinished(e2e::waitMs()))
            << "the program did not end";
        EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(orvane.process().exitCode(), 0);
    }
    ASSERT_TRUE(service.misbehave({}));

    const std::string log = testsupport::readFilesInOrder(dataDir() / "logs");
    EXPECT_NE(lastLineOf(log).find("| over"), std::string::npos) << "the release did not run to its end:\n"
                                                                 << lastLineOf(log);
    EXPECT_FALSE(fs::exists(dataDir() / "Orvane.dmp")) << testsupport::readFile(dataDir() / "Orvane.dmp");
    EXPECT_TRUE(fs::exists(partial)) << "the partial download went: " << partial;
    EXPECT_NE(testsupport::readFile(dataDir() / "orvane.cfg").find("LeftNavIndex=3"), std::string::npos)
        << "the settings were not written:\n"
        << testsupport::readFile(dataDir() / "orvane.cfg");

    // The next start lists the download as paused.
    e2e::OrvaneProgram again(home(), service, e2e::screenshotFolder());
    ASSERT_TRUE(again.start());
    ASSERT_TRUE(isVisible(again.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(again.request("click btnDownloadMgr")["ok"].toBool());
    const QJsonObject row = again.waitFor("widget lblSpeed", shownPaused);
    again.screenshot(QString("signal-%1-download-kept").arg(c.name));
    EXPECT_TRUE(shownPaused(row)) << QJsonDocument(row).toJson().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Signals, EndOnSignal,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
