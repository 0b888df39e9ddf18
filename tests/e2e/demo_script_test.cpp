// scripts/demo.sh, what ./run.sh runs once it has built, used as a newcomer uses it: the
// demo service it starts is there for every copy of the program, restarted ones
// included, at the same address from one run to the next; a second run while the
// program runs only brings its window to the front. Screenshots of each step land in
// the build folder's e2e-screenshots.

#include "e2e_fixture.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <regex>

namespace fs = std::filesystem;

namespace {

using e2e::isVisible;

// The plain and the TLS address a run printed ("demo service at <plain> and <tls>");
// empty when it printed none.
std::pair<std::string, std::string> serviceAddresses(const std::string& output)
{
    std::smatch found;
    if (!std::regex_search(output, found, std::regex("demo service at (http://\\S+) and (https://\\S+)")))
        return {};
    return {found[1], found[2]};
}

int portOf(const std::string& address)
{
    return std::stoi(address.substr(address.rfind(':') + 1));
}

// A listener on the loopback port, as a program that took it meanwhile; its descriptor,
// or -1 (errno set).
int listenOn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool serviceAnswers(const std::string& base)
{
    httplib::Client client(base);
    testsupport::waitAsLongAsTheTests(client);
    const auto res = client.Get("/__demo/mode");
    return res && res->status == 200;
}

class DemoScript : public e2e::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // No update offer comes in between.
        dir.write("home/.local/share/Orvane/orvane.cfg", "[Set]\nCheckUpdate=0\n");
    }

    fs::path home() const { return dir / "home"; }

    // The script's own folders: the build it runs, and the service's files.
    QProcessEnvironment scriptEnvironment() const
    {
        QProcessEnvironment env;
        env.insert("ORVANE_BUILD_DIR", QCoreApplication::applicationDirPath() + "/..");
        env.insert("ORVANE_DEMO_DATA", QString::fromStdString((dir / "demo-data").string()));
        return env;
    }

    // Starts the script; true once the program it started shows its home page.
    bool startScript(e2e::OrvaneProgram& orvane) const
    {
        return orvane.start(scriptEnvironment(), QStringLiteral(DEMO_SCRIPT))
               && isVisible(orvane.waitFor("widget pageFeatured", isVisible));
    }

    // One run to its end: the service's addresses it printed, empty when the program
    // did not show its home page or the script did not end well.
    std::pair<std::string, std::string> runOnce()
    {
        e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
        const bool shown = startScript(orvane);
        EXPECT_TRUE(shown) << "the program did not show its home page";
        const int exitCode = orvane.stop();
        EXPECT_EQ(exitCode, 0) << orvane.output();
        return shown && exitCode == 0 ? serviceAddresses(orvane.output()) : std::pair<std::string, std::string>();
    }
};

// What the program keeps from one run to the next (download rows, cached answers)
// names the service's addresses: the next run serves at the same ones, and gives up a
// port only when it is taken meanwhile.
TEST_F(DemoScript, KeepsTheServicesAddressesFromOneRunToTheNext)
{
    const auto first = runOnce();
    ASSERT_FALSE(first.first.empty());
    EXPECT_EQ(runOnce(), first) << "the second run moved the service";

    // The TLS listener's port: with the update check off the program made no
    // connection to it, whose end could still hold the port for a while.
    const int taken = listenOn(portOf(first.second));
    ASSERT_GE(taken, 0) << "cannot take the port: " << std::strerror(errno);
    const auto moved = runOnce();
    ::close(taken);
    EXPECT_FALSE(moved.second.empty()) << "no run with the port taken";
    EXPECT_NE(moved.second, first.second);
    EXPECT_EQ(moved.first, first.first) << "the plain listener's port was still free";
}

// A change of theme, then of language, each restarts the program (a new process, which
// takes over the single-instance lock): the service stays for every copy, and goes
// with the last. The restarts come seconds apart, as a user's do.
TEST_F(DemoScript, ServiceStaysForEveryRestartedCopy)
{
    e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
    ASSERT_TRUE(startScript(orvane));
    const std::string base = serviceAddresses(orvane.output()).first;
    ASSERT_FALSE(base.empty()) << orvane.output();

    for (const char* choice : {"rbThemeDark", "rbEN"}) {
        SCOPED_TRACE(choice);
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::seconds(4));
        ASSERT_TRUE(e2e::openFromAvatarMenu(orvane, "btnSetting", choice)) << "the settings did not open";
        ASSERT_TRUE(orvane.request(QString("click ") + choice)["ok"].toBool());
        ASSERT_TRUE(e2e::hasWindowTitled(orvane.waitFor("windows", [](const QJsonObject& w) {
            return e2e::hasWindowTitled(w, QString::fromUtf8("提示"));
        }), QString::fromUtf8("提示"))) << "no restart question";
        ASSERT_TRUE(orvane.request("click MessageBox/btnOk")["ok"].toBool());
        ASSERT_TRUE(orvane.attachToRestartedCopy()) << "no restarted copy answered";
        EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)))
            << "the restarted copy did not show its home page";
        EXPECT_TRUE(serviceAnswers(base)) << "the service went with a copy of the program";
    }
    orvane.screenshot("demo-restarted-twice");

    EXPECT_EQ(orvane.stop(), 0);
    EXPECT_FALSE(serviceAnswers(base)) << "the service outlived the program";
}

// A second run while the program runs behaves as a second start of the program: the
// running window comes to the front and the run ends at once, without a second service.
TEST_F(DemoScript, SecondRunBringsTheRunningWindowForward)
{
    e2e::OrvaneProgram orvane(home(), service, e2e::screenshotFolder());
    ASSERT_TRUE(startScript(orvane));

    QProcess second;
    second.setProcessEnvironment(orvane.environment(scriptEnvironment()));
    second.start(QStringLiteral(DEMO_SCRIPT), {});
    const bool ended = second.waitForFinished(static_cast<int>(testsupport::stretched(std::chrono::seconds(30)).count()));
    const std::string output = second.readAllStandardOutput().toStdString();
    if (!ended)
        second.kill();
    ASSERT_TRUE(ended) << "the second run did not end: " << output;
    EXPECT_EQ(second.exitCode(), 0) << output;
    EXPECT_TRUE(serviceAddresses(output).first.empty()) << "a second service started: " << output;
    const auto asked = [this](const QJsonObject&) {
        return testsupport::readFilesInOrder(home() / ".local/share/Orvane/logs").find("another copy asked for the window")
               != std::string::npos;
    };
    EXPECT_TRUE(asked(orvane.waitFor("windows", asked))) << "the running copy was not asked for its window";
    EXPECT_EQ(orvane.process().state(), QProcess::Running) << "the first run ended";
}

} // namespace
