// A quit while the start-up chain waits for a service that keeps answering, a byte at a
// time, too slowly for any answer to end: the program must end within seconds and as
// a quit does, however it is asked to end. By then the update check (5 s after the
// start) waits for the service too.

#include "e2e_fixture.h"

#include <csignal>
#include <functional>
#include <thread>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;
using e2e::lastLineOf;
using namespace std::chrono_literals;

struct QuitCase {
    const char* name;
    std::function<void(e2e::OrvaneProgram&)> quit;
};

void PrintTo(const QuitCase& c, std::ostream* out)
{
    *out << c.name;
}

class QuitDuringStart : public e2e::ProgramTest, public ::testing::WithParamInterface<QuitCase> {
protected:
    fs::path home() const { return dir / "home"; }
    fs::path dataDir() const { return home() / ".local/share/Orvane"; }
};

TEST_P(QuitDuringStart, EndsWithinSecondsAsAQuitDoes)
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
        ASSERT_EQ(orvane.process().state(), QProcess::Running);

        GetParam().quit(orvane);
        EXPECT_TRUE(orvane.process().waitForFinished(10000)) << "the program still ran 10 s after the quit";
        EXPECT_EQ(orvane.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(orvane.process().exitCode(), 0);
    }
    const std::string log = testsupport::readFilesInOrder(dataDir() / "logs");
    EXPECT_NE(lastLineOf(log).find("| over"), std::string::npos) << "the release did not run to its end:\n"
                                                                 << lastLineOf(log);
    EXPECT_FALSE(fs::exists(dataDir() / "Orvane.dmp")) << testsupport::readFile(dataDir() / "Orvane.dmp");
}

INSTANTIATE_TEST_SUITE_P(
    Quits, QuitDuringStart,
    ::testing::Values(QuitCase{"TrayMenu", [](e2e::OrvaneProgram& orvane) { orvane.request("quit"); }},
                      QuitCase{"CloseButton",
                               [](e2e::OrvaneProgram& orvane) { orvane.request("click tbCtrl/btnClose"); }},
                      QuitCase{"Signal",
                               [](e2e::OrvaneProgram& orvane) {
                                   ::kill(static_cast<pid_t>(orvane.process().processId()), SIGTERM);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
