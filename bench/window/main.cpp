// orvane-bench-maximise: the window's first maximise at every screen scale (1, 1.25,
// 1.5 and 2) and from every page (精选, 游戏分类, 我的游戏, 下载管理). For each scale
// and page it starts Orvane against the demo service a few times (a fresh home folder
// each time) and, in each run, measures the longest stall of its GUI thread for a page
// change (home page to the search page, shown for the first time: the reference),
// the window's first maximise from that page after the start and, once restored, its
// second maximise. Prints per case the medians and
//   first maximise ratio: X     the first maximise's stall divided by the page
//                               change's in the same run, median (goal 1 or less)
//   second maximise ratio: X    the same for the second maximise
// and, at the end, the worst case's first maximise ratio.
// The stalls are measured inside the program (its automation socket's "stall",
// src/main/Automation.h). Options: --runs N (3), --scale S and --page NAME (home,
// search, mygames, downloads) to try only those (each may be given more than once).
// Its short mode (benchsupport::shortRun) runs scale 1 from the home page once.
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
#include <QStringList>
#include <QThread>

#include <algorithm>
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

bool listed(const QJsonObject& list)
{
    return visible(list) && list["count"].toInt() > 0;
}

bool maximised(const QJsonObject& windows)
{
    for (const QJsonValue& window : windows["windows"].toArray()) {
        if (window["class"].toString() == "MainWindow")
            return window["maximized"].toBool();
    }
    return false;
}

// A page of the main window: the button that opens it and what shows once it is open.
struct Page {
    const char* name;
    const char* button;
    const char* shown;
    bool (*done)(const QJsonObject&);
};

const Page kPages[] = {
    {"home", "btnChoiceness", "pageFeatured/lstHot/lblName", visible},
    {"search", "btnClassify", "lstClassfy", listed},
    {"mygames", "btnMyGame", "pageMyGame", visible},
    {"downloads", "btnDownloadMgr", "pageDownloadMgr", visible},
};
const char* const kScales[] = {"1", "1.25", "1.5", "2"};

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

std::optional<double> openPage(Automation& automation, const Page& page)
{
    return step(automation, page.button, QString("widget ") + page.shown, page.done);
}

RunResult runOnce(const QString& program, const QProcessEnvironment& baseEnv, const Page& from)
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
    const Page& home = kPages[0];
    const Page& search = kPages[1];
    if (process.waitForStarted(10000) && automation.waitFor(QString("widget ") + home.shown, visible)) {
        automation.settledStall();
        result.pageChange = openPage(automation, search);
        if (&from != &search && !openPage(automation, from))
            result.pageChange.reset();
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

struct Choice {
    int runs = 3;
    std::vector<QString> scales;
    std::vector<QString> pages;

    bool takes(const std::vector<QString>& chosen, const QString& value) const
    {
        return chosen.empty() || std::find(chosen.begin(), chosen.end(), value) != chosen.end();
    }
};

std::optional<Choice> parse(const QStringList& args)
{
    Choice choice;
    // A short run tries one case once, unless others are asked for.
    if (benchsupport::shortRun())
        choice = Choice{1, {"1"}, {"home"}};
    std::vector<QString> scales;
    std::vector<QString> pages;
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs")
            choice.runs = std::max(1, args[i + 1].toInt());
        else if (args[i] == "--scale")
            scales.push_back(args[i + 1]);
        else if (args[i] == "--page")
            pages.push_back(args[i + 1]);
        else
            return std::nullopt;
    }
    if (args.size() % 2 == 0)
        return std::nullopt;
    if (!scales.empty())
        choice.scales = scales;
    if (!pages.empty())
        choice.pages = pages;
    return choice;
}

// Runs one case `runs` times and prints its medians; the median first maximise ratio.
std::optional<double> measureCase(const QString& program, QProcessEnvironment env, const QString& scale,
                                  const Page& page, int runs)
{
    env.insert("QT_SCALE_FACTOR", scale);
    std::printf("scale %s, from %s:\n", qPrintable(scale), page.name);
    std::vector<double> pageChange, first, second, firstRatio, secondRatio;
    for (int run = 0; run < runs; ++run) {
        const RunResult r = runOnce(program, env, page);
        if (!r.pageChange || !r.firstMaximise || !r.secondMaximise || *r.pageChange <= 0) {
            std::fprintf(stderr, "  run %d: a step did not complete\n", run + 1);
            continue;
        }
        std::printf("  run %d: page change %.0f ms, first maximise %.0f ms, second maximise %.0f ms\n", run + 1,
                    *r.pageChange, *r.firstMaximise, *r.secondMaximise);
        pageChange.push_back(*r.pageChange);
        first.push_back(*r.firstMaximise);
        second.push_back(*r.secondMaximise);
        firstRatio.push_back(*r.firstMaximise / *r.pageChange);
        secondRatio.push_back(*r.secondMaximise / *r.pageChange);
    }
    if (pageChange.empty()) {
        std::fprintf(stderr, "  no run completed\n");
        return std::nullopt;
    }
    std::printf("  page change ms: %.0f\n  first maximise ms: %.0f\n  second maximise ms: %.0f\n", median(pageChange),
                median(first), median(second));
    std::printf("  first maximise ratio: %.2f\n  second maximise ratio: %.2f\n", median(firstRatio),
                median(secondRatio));
    std::fflush(stdout);
    return median(firstRatio);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::optional<Choice> choice = parse(QCoreApplication::arguments());
    if (!choice) {
        std::fprintf(stderr, "usage: %s [--runs N] [--scale S]... [--page home|search|mygames|downloads]...\n", argv[0]);
        return 2;
    }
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

        std::optional<double> worst;
        QString worstCase;
        for (const char* scale : kScales) {
            for (const Page& page : kPages) {
                if (!choice->takes(choice->scales, scale) || !choice->takes(choice->pages, page.name))
                    continue;
                const std::optional<double> ratio = measureCase(bin + "/orvane", env, scale, page, choice->runs);
                if (!ratio) {
                    status = 1;
                } else if (!worst || *ratio > *worst) {
                    worst = ratio;
                    worstCase = QString("scale %1, from %2").arg(scale, page.name);
                }
            }
        }
        if (worst)
            std::printf("worst first maximise ratio: %.2f (%s)\n", *worst, qPrintable(worstCase));
        else
            status = 1;
    }
    fs::remove_all(serviceData);
    return status;
}
