// orvane-bench-maximise: starts Orvane against the demo service five times (a fresh
// home folder each time) and, in each run, measures the longest stall of its GUI
// thread for a page change (home page to the search page: the reference), the
// window's first maximise after the start and, once restored, its second maximise.
// Prints the medians and
//   first maximise ratio: X     the first maximise's stall divided by the page
//                               change's in the same run, median (goal 1 or less)
//   second maximise ratio: X    the same for the second maximise
// The stalls are measured inside the program (its automation socket's "stall",
// src/main/Automation.h). The scale comes from QT_SCALE_FACTOR as given (else 2).
// Maximising needs a window manager; on a large screen, e.g.
//   ORVANE_TEST_SCREEN=3840x2160 tests/wm/run_with_openbox.sh build/bin/orvane-bench-maximise

#include "bench_support.h"
#include "demo_service.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::median;

namespace {

constexpr int kRuns = 5;
constexpr auto kWaitLimit = std::chrono::seconds(30);
// What a step opened is drawn and the window is idle again.
constexpr unsigned long kSettleMs = 1500;

// One line of the automation protocol at a time; an empty object when there is no answer.
class Automation {
public:
    explicit Automation(QString path) : path_(std::move(path)) {}

    QJsonObject request(const QString& line)
    {
        if (socket_.state() != QLocalSocket::ConnectedState) {
            socket_.connectToServer(path_);
            if (!socket_.waitForConnected(200))
                return {};
        }
        socket_.write(line.toUtf8() + '\n');
        socket_.flush();
        while (!socket_.canReadLine()) {
            if (!socket_.waitForReadyRead(5000))
                return {};
        }
        return QJsonDocument::fromJson(socket_.readLine()).object();
    }

    // Polls until `done` holds for the answer of `line`; false when the limit passed.
    bool waitFor(const QString& line, const std::function<bool(const QJsonObject&)>& done)
    {
        const auto deadline = Clock::now() + kWaitLimit;
        while (Clock::now() < deadline) {
            if (done(request(line)))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // The longest stall since the previous call, once the window is idle again.
    std::optional<double> settledStall()
    {
        QThread::msleep(kSettleMs);
        const QJsonObject answer = request("stall");
        if (!answer.contains("longestMs"))
            return std::nullopt;
        return answer["longestMs"].toDouble();
    }

private:
    QString path_;
    QLocalSocket socket_;
};

bool visible(const QJsonObject& widget)
{
    return widget["visible"].toBool();
}

bool maximised(const QJsonObject& windows)
{
    for (const QJsonValue& window : windows["windows"].toArray()) {
        if (window["class"].toString() == "MainWindow")
            return window["maximized"].toBool();
    }
    return false;
}

struct RunResult {
    std::optional<double> pageChange;
    std::optional<double> firstMaximise;
    std::optional<double> secondMaximise;
};

// Clicks `button` and waits for `done` on the answer of `line`; the stall it caused.
std::optional<double> step(Automation& automation, const QString& button, const QString& line,
                           const std::function<bool(const QJsonObject&)>& done)
{
    if (!automation.request("click " + button)["ok"].toBool() || !automation.waitFor(line, done))
        return std::nullopt;
    return automation.settledStall();
}

RunResult runOnce(const QString& program, const QProcessEnvironment& baseEnv)
{
    const fs::path scratch = benchsupport::makeScratchDir();
    fs::create_directories(scratch / ".local/share/Orvane");
    fs::create_directories(scratch / "run");
    fs::permissions(scratch / "run", fs::perms::owner_all);
    std::FILE* config = std::fopen((scratch / ".local/share/Orvane/orvane.cfg").c_str(), "w");
    if (config) {
        std::fputs("[Set]\nCheckUpdate=0\n", config);
        std::fclose(config);
    }
    QProcessEnvironment env = baseEnv;
    env.insert("HOME", QString::fromStdString(scratch.string()));
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        env.remove(name);
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString((scratch / "run").string()));
    const QString socketPath = QString::fromStdString((scratch / "automation.sock").string());
    env.insert("ORVANE_TEST_AUTOMATION", socketPath);

    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
    RunResult result;
    Automation automation(socketPath);
    if (process.waitForStarted(10000) && automation.waitFor("widget pageFeatured/lstHot/lblName", visible)) {
        automation.settledStall();
        const auto listed = [](const QJsonObject& list) { return visible(list) && list["count"].toInt() > 0; };
        result.pageChange = step(automation, "btnClassify", "widget lstClassfy", listed);
        step(automation, "btnChoiceness", "widget pageFeatured", visible);
        result.firstMaximise = step(automation, "tbCtrl/btnMax", "windows", maximised);
        step(automation, "tbCtrl/btnMax", "windows", [](const QJsonObject& w) { return !maximised(w); });
        result.secondMaximise = step(automation, "tbCtrl/btnMax", "windows", maximised);
        automation.request("quit");
    }
    if (!process.waitForFinished(10000))
        process.kill();
    process.waitForFinished(5000);
    fs::remove_all(scratch);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "no X server: run it under tests/wm/run_with_openbox.sh\n");
        return 1;
    }
    const QString bin = QCoreApplication::applicationDirPath();
    const fs::path serviceData = benchsupport::makeScratchDir();
    int status = 0;
    {
        BenchDemoService service((bin + "/orvane-demo-service").toStdString(), serviceData);
        if (service.base().empty()) {
            std::fprintf(stderr, "the demo service did not start\n");
            fs::remove_all(serviceData);
            return 1;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString base = QString::fromStdString(service.base());
        for (const char* name : {"ORVANE_CLIENT_API_URL", "ORVANE_SERVICE_URL", "ORVANE_UPDATE_URL", "ORVANE_IMAGE_URL"})
            env.insert(name, base);
        env.insert("QT_QPA_PLATFORM", "xcb");
        if (!env.contains("QT_SCALE_FACTOR"))
            env.insert("QT_SCALE_FACTOR", "2");

        std::vector<double> pageChange, first, second, firstRatio, secondRatio;
        for (int run = 0; run < kRuns; ++run) {
            const RunResult r = runOnce(bin + "/orvane", env);
            if (!r.pageChange || !r.firstMaximise || !r.secondMaximise || *r.pageChange <= 0) {
                std::fprintf(stderr, "run %d: a step did not complete\n", run + 1);
                continue;
            }
            std::printf("run %d: page change %.0f ms, first maximise %.0f ms, second maximise %.0f ms\n", run + 1,
                        *r.pageChange, *r.firstMaximise, *r.secondMaximise);
            pageChange.push_back(*r.pageChange);
            first.push_back(*r.firstMaximise);
            second.push_back(*r.secondMaximise);
            firstRatio.push_back(*r.firstMaximise / *r.pageChange);
            secondRatio.push_back(*r.secondMaximise / *r.pageChange);
        }
        if (pageChange.empty()) {
            std::fprintf(stderr, "no run completed\n");
            status = 1;
        } else {
            std::printf("page change ms: %.0f\nfirst maximise ms: %.0f\nsecond maximise ms: %.0f\n",
                        median(pageChange), median(first), median(second));
            std::printf("first maximise ratio: %.2f\nsecond maximise ratio: %.2f\n", median(firstRatio),
                        median(secondRatio));
        }
    }
    fs::remove_all(serviceData);
    return status;
}
