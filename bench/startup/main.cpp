// orvane-bench-startup: starts Orvane (fresh home folder, the local demo service)
// and a minimal Qt Widgets program that draws text seven times each, alternating, on
// the same X server, and prints the medians:
//   startup ratio: X              the minimal program's time to its first frame
//                                 divided by Orvane's (goal 0.67 or more)
//   home page ms: N               Orvane's start to the filled home page
//   idle memory delta MiB: N      resident memory of Orvane minus the minimal
//                                 program's, both idle (goal 60 or less)
//   libraries at first frame: N (minimal M)
//                                 shared libraries mapped when the first frame was
//                                 painted
//   paint to X server ms: N (minimal M)
//                                 from the program's own report of its first paint
//                                 to its pixels at the X server (negative: the
//                                 pixels were there before the report)
// Both programs are timed from their start to their first frame seen at the X server
// (first_frame.h); they report their first paint and the libraries mapped then
// through ORVANE_TEST_MILESTONES (see src/main/Milestones.h). The home page is seen
// through Orvane's automation socket (src/main/Automation.h), polled until the page
// is visible. Needs an X server: run it under Xvfb, e.g.
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bin/orvane-bench-startup

#include "bench_support.h"
#include "first_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::median;

namespace {

const int kRuns = benchsupport::sized(7, 1);
constexpr auto kMilestoneWait = std::chrono::seconds(30);
const auto kIdleSettle = benchsupport::sized(std::chrono::seconds(3), std::chrono::seconds(1));

struct RunResult {
    std::optional<double> frameMs;
    std::optional<double> homeMs;
    std::optional<double> libraries;
    std::optional<double> paintToFrameMs;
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

// Starts the program, waits for its first frame at the X server and the milestones
// it must reach (until the wait runs out), lets it settle, reads its resident memory
// and ends it.
RunResult runOnce(FirstFrameWatch& frames, const QString& program, const QProcessEnvironment& baseEnv,
                  bool waitForHome)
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
    frames.takeBackground();
    const int64_t started = nowNs();
    process.start(program, {});
    RunResult result;
    if (!process.waitForStarted(10000)) {
        fs::remove_all(scratch);
        return result;
    }
    const auto deadline = Clock::now() + kMilestoneWait;
    const std::optional<int64_t> frameAt = frames.waitForFirstFrame(
        static_cast<pid_t>(process.processId()), kMilestoneWait, [&process] { return !process.waitForFinished(0); });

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
    if (frameAt)
        result.frameMs = (*frameAt - started) / 1e6;
    if (const auto it = seen.find("shown"); frameAt && it != seen.end())
        result.paintToFrameMs = (*frameAt - it->second) / 1e6;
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

struct Series {
    std::vector<double> frame;
    std::vector<double> home;
    std::vector<double> rss;
    std::vector<double> libraries;
    std::vector<double> paintToFrame;
    int failed = 0;

    void add(const RunResult& run)
    {
        if (run.frameMs)
            frame.push_back(*run.frameMs);
        else
            ++failed;
        if (run.paintToFrameMs)
            paintToFrame.push_back(*run.paintToFrameMs);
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
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X server: run it under Xvfb, e.g. xvfb-run -a -s \"-screen 0 1920x1080x24\" %s\n",
                     argv[0]);
        return 1;
    }
    FirstFrameWatch frames(display);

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
    // Both on the X server the frames are watched on.
    env.insert("QT_QPA_PLATFORM", "xcb");

    Series orvane;
    Series minimal;
    for (int run = 0; run < kRuns; ++run) {
        // Alternating the two keeps a warming cache from favouring either.
        minimal.add(runOnce(frames, bin + "/orvane-bench-minimal-window", env, false));
        orvane.add(runOnce(frames, bin + "/orvane", env, true));
    }
    XCloseDisplay(display);
    service.terminate();
    service.waitForFinished(5000);
    fs::remove_all(serviceData);

    if (orvane.frame.empty() || minimal.frame.empty()) {
        std::fprintf(stderr, "no first frame seen (orvane failed %d, minimal failed %d)\n", orvane.failed,
                     minimal.failed);
        return 1;
    }
    std::printf("orvane first frame ms: %.1f (median of %zu)\n", median(orvane.frame), orvane.frame.size());
    std::printf("minimal first frame ms: %.1f (median of %zu)\n", median(minimal.frame), minimal.frame.size());
    std::printf("startup ratio: %.2f\n", median(minimal.frame) / median(orvane.frame));
    int status = 0;
    if (orvane.home.empty()) {
        std::fprintf(stderr, "home page ms: none (the home page was not reported within %lld s)\n",
                     static_cast<long long>(kMilestoneWait.count()));
        status = 1;
    } else {
        std::printf("home page ms: %.0f\n", median(orvane.home));
    }
    // The figures below are medians of what each run could read; none read is a failure.
    for (const auto* figures : {&orvane.rss, &minimal.rss, &orvane.libraries, &minimal.libraries, &orvane.paintToFrame,
                                &minimal.paintToFrame}) {
        if (figures->empty()) {
            std::fprintf(stderr, "a figure below was read in no run (milestones or /proc missing)\n");
            status = 1;
        }
    }
    std::printf("idle memory delta MiB: %.1f\n", median(orvane.rss) - median(minimal.rss));
    std::printf("libraries at first frame: %.0f (minimal %.0f)\n", median(orvane.libraries), median(minimal.libraries));
    std::printf("paint to X server ms: %.1f (minimal %.1f)\n", median(orvane.paintToFrame),
                median(minimal.paintToFrame));
    return status;
}
