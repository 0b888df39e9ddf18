// orvane-bench-startup: starts Orvane (fresh home folder, the local demo service)
// and a minimal Qt Widgets program seven times each, alternating, and prints the
// medians:
//   startup ratio: X              the minimal program's time to its first shown
//                                 window divided by Orvane's (goal 0.67 or more)
//   home page ms: N               Orvane's start to the filled home page
//   idle memory delta MiB: N      resident memory of Orvane minus the minimal
//                                 program's, both idle (goal 60 or less)
//   libraries at first frame: N (minimal M)
//                                 shared libraries mapped when the first frame was
//                                 out
// Both programs report their first shown window and the libraries mapped then
// through ORVANE_TEST_MILESTONES (see src/main/Milestones.h); the home page is seen
// through Orvane's automation socket (src/main/Automation.h), polled until the page
// is visible. Without a display the programs run offscreen.

#include "bench_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using benchsupport::Clock;

namespace {

constexpr int kRuns = 7;
constexpr auto kMilestoneWait = std::chrono::seconds(30);
constexpr auto kIdleSettle = std::chrono::seconds(3);

struct RunResult {
    std::optional<double> shownMs;
    std::optional<double> homeMs;
    std::optional<double> libraries;
    double rssMiB = 0;
};

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

std::map<std::string, int64_t> readMilestones(const QString& path)
{
    std::map<std::string, int64_t> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2)
            found.emplace(parts[0].toStdString(), parts[1].toLongLong());
    }
    return found;
}

// True once the automation socket at `path` reports the home page visible.
bool homePageVisible(QLocalSocket& socket, const QString& path)
{
    if (socket.state() != QLocalSocket::ConnectedState) {
        socket.connectToServer(path);
        if (!socket.waitForConnected(50))
            return false;
    }
    socket.write("widget pageFeatured\n");
    socket.flush();
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(1000))
            return false;
    }
    return QJsonDocument::fromJson(socket.readLine()).object()["visible"].toBool();
}

double residentMiB(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// Starts the program, waits for the milestones it must reach (until the wait runs
// out), lets it settle, reads its resident memory and ends it.
RunResult runOnce(const QString& program, const QProcessEnvironment& baseEnv, bool waitForHome)
{
    const fs::path scratch = benchsupport::makeScratchDir();
    const QString milestoneFile = QString::fromStdString((scratch / "milestones").string());
    QProcessEnvironment env = baseEnv;
    env.insert("HOME", QString::fromStdString(scratch.string()));
    env.insert("XDG_DATA_HOME", QString::fromStdString((scratch / "data").string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString((scratch / "config").string()));
    env.insert("XDG_CACHE_HOME", QString::fromStdString((scratch / "cache").string()));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((scratch / "run").string()));
    fs::create_directories(scratch / "run");
    fs::permissions(scratch / "run", fs::perms::owner_all);
    env.insert("ORVANE_TEST_MILESTONES", milestoneFile);
    const QString socketPath = QString::fromStdString((scratch / "automation.sock").string());
    if (waitForHome)
        env.insert("ORVANE_TEST_AUTOMATION", socketPath);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const int64_t started = nowNs();
    process.start(program, {});
    RunResult result;
    if (!process.waitForStarted(10000)) {
        fs::remove_all(scratch);
        return result;
    }

    const auto deadline = Clock::now() + kMilestoneWait;
    std::map<std::string, int64_t> seen;
    std::optional<int64_t> homeAt;
    QLocalSocket socket;
    while (Clock::now() < deadline && process.state() == QProcess::Running) {
        seen = readMilestones(milestoneFile);
        if (waitForHome && !homeAt && homePageVisible(socket, socketPath))
            homeAt = nowNs();
        if (seen.count("shown") && (!waitForHome || homeAt))
            break;
        QThread::msleep(5);
    }
    if (const auto it = seen.find("shown"); it != seen.end())
        result.shownMs = (it->second - started) / 1e6;
    if (const auto it = seen.find("libraries"); it != seen.end())
        result.libraries = static_cast<double>(it->second);
    if (homeAt)
        result.homeMs = (*homeAt - started) / 1e6;
    socket.abort();

    QThread::sleep(static_cast<unsigned long>(kIdleSettle.count()));
    result.rssMiB = residentMiB(process.processId());
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    fs::remove_all(scratch);
    return result;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> shown;
    std::vector<double> home;
    std::vector<double> rss;
    std::vector<double> libraries;
    int failed = 0;

    void add(const RunResult& run)
    {
        if (run.shownMs)
            shown.push_back(*run.shownMs);
        else
            ++failed;
        if (run.homeMs)
            home.push_back(*run.homeMs);
        if (run.rssMiB > 0)
            rss.push_back(run.rssMiB);
        if (run.libraries)
            libraries.push_back(*run.libraries);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString bin = QCoreApplication::applicationDirPath();

    const fs::path serviceData = benchsupport::makeScratchDir();
    QProcess service;
    service.start(bin + "/orvane-demo-service",
                  {"--port", "0", "--data", QString::fromStdString(serviceData.string())});
    if (!service.waitForStarted(5000) || !service.waitForReadyRead(10000)) {
        std::fprintf(stderr, "the demo service did not start\n");
        return 1;
    }
    const QString base = QString::fromUtf8(service.readLine().trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"ORVANE_CLIENT_API_URL", "ORVANE_SERVICE_URL", "ORVANE_UPDATE_URL", "ORVANE_IMAGE_URL"})
        env.insert(name, base);
    if (!env.contains("DISPLAY") && !env.contains("WAYLAND_DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen");

    Series orvane;
    Series minimal;
    for (int run = 0; run < kRuns; ++run) {
        // Alternating the two keeps a warming cache from favouring either.
        minimal.add(runOnce(bin + "/orvane-bench-minimal-window", env, false));
        orvane.add(runOnce(bin + "/orvane", env, true));
    }
    service.terminate();
    service.waitForFinished(5000);
    fs::remove_all(serviceData);

    if (orvane.shown.empty() || minimal.shown.empty()) {
        std::fprintf(stderr, "no shown window reported (orvane failed %d, minimal failed %d)\n", orvane.failed,
                     minimal.failed);
        return 1;
    }
    std::printf("orvane shown ms: %.1f (median of %zu)\n", median(orvane.shown), orvane.shown.size());
    std::printf("minimal shown ms: %.1f (median of %zu)\n", median(minimal.shown), minimal.shown.size());
    std::printf("startup ratio: %.2f\n", median(minimal.shown) / median(orvane.shown));
    if (orvane.home.empty())
        std::printf("home page ms: none (the home page was not reported within %lld s)\n",
                    static_cast<long long>(kMilestoneWait.count()));
    else
        std::printf("home page ms: %.0f\n", median(orvane.home));
    std::printf("idle memory delta MiB: %.1f\n", median(orvane.rss) - median(minimal.rss));
    std::printf("libraries at first frame: %.0f (minimal %.0f)\n", median(orvane.libraries), median(minimal.libraries));
    return 0;
}
