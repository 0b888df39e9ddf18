// A quit while the program waits for a service that keeps answering, a byte at a time,
// too slowly for any answer to end, or for a Wine server that is stuck: the program
// must end within seconds and as a quit does, however it is asked to end. It waits in
// the start-up chain (by then the update check, 5 s after the start, waits for the
// service too), for the pictures of the home page, for the registry read of the
// settings dialog's module page; or while it refuses pictures larger than any real one;
// or for a game that does not end when asked to, which the window's close button
// gives its grace while the window goes on answering.

#include "e2e_fixture.h"

#include "support/fake_wine_server.h"
#include "support/stall_meter.h"

#include <algorithm>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;
using e2e::lastLineOf;
using namespace std::chrono_literals;

class ReleasedProgramTest : public e2e::ProgramTest {
protected:
    fs::path home() const { return dir / "home"; }
    fs::path dataDir() const { return home() / ".local/share/Orvane"; }

    void expectReleasedToItsEnd() const
    {
        const std::string log = testsupport::readFilesInOrder(dataDir() / "logs");
        EXPECT_NE(lastLineOf(log).find("| over"), std::string::npos) << "the release did not run to its end:\n"
                                                                     << lastLineOf(log);
        EXPECT_FALSE(fs::exists(dataDir() / "Orvane.dmp")) << testsupport::readFile(dataDir() / "Orvane.dmp");
    }
};

class QuitWhileWaiting : public ReleasedProgramTest, public ::testing::WithParamInterface<e2e::QuitWay> {};

TEST_P(QuitWhileWaiting, ForTheStartUpChainEndsWithinSeconds)
{
    ASSERT_TRUE(service.misbehave({{"drip_ms", 1000}}));
    {
        e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start());
        // The chain's first step, the account registration, waits for its answer.
        ASSERT_TRUE(isVisible(orvane.waitFor("widget LoadingWidget/lblLoading", isVisible)));
        // Past the moment the update check asks the service too.
        std::this_thread::sleep_for(7s);
        orvane.screenshot(QString("quit-during-start-%1").arg(GetParam().name));
        ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, GetParam(), false));
    }
    expectReleasedToItsEnd();
}

// The home page's pictures come a byte a second: the quit does not wait for them.
TEST_P(QuitWhileWaiting, ForPicturesEndsWithinSeconds)
{
    // No update offer comes in between.
    dir.write(dataDir().lexically_relative(dir.path()) / "orvane.cfg", "[Set]\nCheckUpdate=0\n");
    ASSERT_TRUE(service.misbehave({{"drip_paths", {{"/images/", 1000}}}}));
    {
        e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start());
        const auto filled = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
        ASSERT_TRUE(filled(orvane.waitFor("widget pageFeatured/lstHot", filled))) << "the home page shows no games";
        // The tiles ask for their pictures as they come; let those requests go out.
        std::this_thread::sleep_for(2s);
        orvane.screenshot(QString("quit-while-pictures-load-%1").arg(GetParam().name));
        ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, GetParam(), false));
    }
    expectReleasedToItsEnd();
}

// A Windows program keeps the prefix's Wine server running, and the server is stuck:
// the check of the system modules that the settings dialog started waits for the
// registry read it asked of that server, and the quit does not.
TEST_P(QuitWhileWaiting, ForAStuckWineServerEndsWithinSeconds)
{
    dir.write(dataDir().lexically_relative(dir.path()) / "orvane.cfg", "[Set]\nCheckUpdate=0\nFirstRun=0\n");
    std::filesystem::create_directories(home() / "wine");
    const testsupport::FakeWineServer wine(home() / "wine", testsupport::FakeWineServer::kStuckScript);
    {
        e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the home page did not show";
        ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", "SettingDialog"));
        ASSERT_TRUE(testsupport::waitFor([&wine] { return !wine.runs().empty(); }))
            << "the settings dialog did not read the registry";
        orvane.screenshot(QString("quit-while-wine-is-stuck-%1").arg(GetParam().name));
        // The user closes the dialog, then quits; its check goes on waiting.
        ASSERT_TRUE(orvane.request("click SettingDialog/btnClose")["ok"].toBool());
        ASSERT_FALSE(isVisible(orvane.waitFor("widget SettingDialog", [](const QJsonObject& w) { return !isVisible(w); })));
        ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, GetParam(), false));
    }
    expectReleasedToItsEnd();
}

INSTANTIATE_TEST_SUITE_P(Quits, QuitWhileWaiting, ::testing::ValuesIn(e2e::quitWays()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every picture of the home page is larger than any real one: a gibibyte with its
// length or without, one without end, or a PNG of a few MiB that declares 30000 x 30000
// pixels. The pictures are refused as they arrive or before they are decoded, and the
// quit does not wait for them.
class QuitWhileRefusing : public ReleasedProgramTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(QuitWhileRefusing, PicturesLargerThanAnyEndsWithinSeconds)
{
    dir.write(dataDir().lexically_relative(dir.path()) / "orvane.cfg", "[Set]\nCheckUpdate=0\n");
    ASSERT_TRUE(service.misbehave({{"huge_pictures", GetParam()}}));
    {
        e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
        ASSERT_TRUE(orvane.start());
        const auto filled = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() > 0; };
        ASSERT_TRUE(filled(orvane.waitFor("widget pageFeatured/lstHot", filled))) << "the home page shows no games";
        // The tiles ask for their pictures as they come; let those answers flow.
        std::this_thread::sleep_for(2s);
        orvane.screenshot(QString("quit-while-refusing-%1-pictures").arg(GetParam()));
        ASSERT_NO_FATAL_FAILURE(e2e::quitWithinSeconds(orvane, e2e::quitWays().front(), false));
    }
    expectReleasedToItsEnd();
}

INSTANTIATE_TEST_SUITE_P(Pictures, QuitWhileRefusing, ::testing::Values("declared", "undeclared", "endless", "vast"),
                         [](const auto& info) { return std::string(info.param); });

// The game ignores the request to end: the close button asks it, waits out its grace and
// ends it, the window answering all the while; then the program ends as a quit does.
TEST_F(ReleasedProgramTest, CloseWithAGameThatIgnoresTheRequestToEndKeepsTheWindowAnswering)
{
    constexpr qint64 kAllowanceMs = testsupport::stallAllowance(std::chrono::milliseconds(200)).count();
    dir.write(dataDir().lexically_relative(dir.path()) / "orvane.cfg", "[Set]\nCheckUpdate=0\n");
    {
        e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
        QProcessEnvironment stubborn;
        stubborn.insert("ORVANE_STANDIN_SLEEP_MS", "600000");
        stubborn.insert("ORVANE_STANDIN_IGNORE_TERM", "1");
        ASSERT_TRUE(orvane.start(stubborn));
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
        ASSERT_TRUE(getFirstGame(orvane));
        const auto launchable = [](const QJsonObject& w) { return w["text"].toString() == QString::fromUtf8("启动"); };
        ASSERT_TRUE(launchable(orvane.waitFor("widget btnDownload", launchable))) << "the game did not arrive";
        ASSERT_TRUE(orvane.request("click btnDownload")["ok"].toBool());
        const fs::path record = e2e::waitForRunRecord(dataDir() / "Emulator");
        ASSERT_FALSE(record.empty()) << "the game did not start";
        const int game = nlohmann::json::parse(testsupport::readFile(record)).back()["pid"].get<int>();

        orvane.request("stall");  // the window's longest stall counts from here
        orvane.request("click tbCtrl/btnClose");
        int answers = 0;
        qint64 longest = 0;
        while (orvane.process().state() == QProcess::Running && !orvane.process().waitForFinished(100)) {
            const QJsonObject stall = orvane.request("stall");
            if (stall.contains("longestMs")) {
                ++answers;
                longest = std::max(longest, stall["longestMs"].toInteger());
            }
        }
        std::printf("%d answers while the game ended, the longest stall %lld ms\n", answers,
                    static_cast<long long>(longest));
        EXPECT_GT(answers, 0) << "the window did not answer while the game was given its grace";
        EXPECT_LE(longest, kAllowanceMs);
        EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(orvane.process().exitCode(), 0);
        EXPECT_NE(::kill(game, 0), 0) << "the game still runs";
    }
    expectReleasedToItsEnd();
}

} // namespace
