/*
 * Builds the program's core in one process for the page benchmarks, tears it down again, and
 * supplies small helpers to measure and report a run. The order is fixed: prepareEnvironment
 * before the QApplication, then the PageBenchCore constructor and start() while the application
 * exists, with the destructor undoing start's globals in reverse. runWithCore wraps exactly that
 * sequence in a scratch folder it removes afterwards. cacheCover and showPage rely on start()
 * having set up the image loader and the main window, and printRun and parseRun write and read the
 * one result line a child process hands to its parent.
 */
#include "page_core.h"

#include "bench_support.h"

#include "db/DbUtil.h"
#include "ui/common/SignalMgr.h"
#include "utils/DownloadMgr.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/web/OvHttp.h"

#include <helmkit/sha256.h>
#include <helmkit/strings.h>
#include <pixmill/ImageLoader.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// A cover of the size the service sends: a gradient with a few shapes, so that it
// compresses like a picture rather than a flat colour.
QImage makeCover()
{
    QImage image(300, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 300, 400);
    gradient.setColorAt(0, QColor("#2552FF"));
    gradient.setColorAt(1, QColor("#C86DFF"));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor("#F0E0A0"));
    // Twelve ellipses stepping 25 px right and 29 px down, from (0, 40) to (275, 359), break up
    // the gradient.
    for (int i = 0; i < 12; ++i)
        painter.drawEllipse(QPoint(25 * i, 40 + 29 * i), 20 + i, 30);
    return image;
}

} // namespace

void PageBenchCore::prepareEnvironment(const fs::path& dir)
{
    // "Games/LocalGame" is made under the folder that start() later sets as RomPath.
    for (const char* sub : {"home", "data", "config", "cache", "run", "tmp", "Games/LocalGame"})
        fs::create_directories(dir / sub);
    // Owner-only access (0700), as the XDG base directory rules require for a runtime folder.
    fs::permissions(dir / "run", fs::perms::owner_all);
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (dir / "run").c_str(), 1);
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    // Offscreen is chosen only when there is neither an X display nor an explicit platform, so a
    // platform the user set is kept.
    if (!getenv("DISPLAY") && !getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

PageBenchCore::~PageBenchCore()
{
    // Teardown runs roughly in reverse of start(). The image loader stops before the pool's
    // remaining tasks are waited for, and the window goes before the managers. Each global pointer
    // is cleared so that later code does not reach a destroyed object.
    ImageLoader::shutdown();
    pool.waitForDone();
    OvUtil::mainWindow = nullptr;
    mainWindow.reset();
    delete OvUtil::downloadMgr;
    OvUtil::downloadMgr = nullptr;
    delete OvUtil::signalMgr;
    OvUtil::signalMgr = nullptr;
    // Default options replace the config and pool given in start(), since both are about to be
    // destroyed with this object.
    OVHttp::setup({});
    OvUtil::config = nullptr;
}

bool PageBenchCore::start()
{
    // The settings file lives in the scratch folder, so every run begins from a new configuration.
    config = std::make_unique<Config>(helmkit::utf8ToWide((dir / "orvane.cfg").string()));
    config->RomPath = helmkit::utf8ToWide((dir / "Games").string());
    config->Lang = 1;
    config->Theme = 1;
    config->Uid = L"u-1";
    config->Ticket = L"t-1";
    OvUtil::config = config.get();
    if (!OvUtil::applyTheme()) {
        std::fprintf(stderr, "the light theme is not beside the program\n");
        return false;
    }
    Handler::init();
    OVHttp::setup({helmkit::utf8ToWide((dir / "answers").string()), config.get(), &pool,
                   [] { return std::wstring(L"1"); }, "1.0.0", "bench"});
    fs::create_directories(dir / "answers");
    DbUtil::init(helmkit::utf8ToWide((dir / "orvane.db").string()));
    OvUtil::signalMgr = new SignalMgr;
    OvUtil::downloadMgr = new DownloadMgr;
    ImageLoader::init();
    mainWindow = std::make_unique<QWidget>();
    mainWindow->resize(1180, 660);
    OvUtil::mainWindow = mainWindow.get();
    return true;
}

void PageBenchCore::cacheCover(const std::string& url) const
{
    // The cover is drawn once per process and reused for every address.
    static const QImage cover = makeCover();
    std::string name;
    // The file name is the hex SHA-256 of the address, inside the loader's cache folder. An
    // existing file is left alone, so caching the same address twice writes it once.
    helmkit::sha256::hexString(url.data(), url.data() + url.size(), name);
    const fs::path file = fs::path(helmkit::wideToUtf8(ImageLoader::options().cacheDir)) / name;
    if (!fs::exists(file))
        cover.save(QString::fromStdString(file.string()), "PNG");
}

void PageBenchCore::showPage(QWidget* page) const
{
    // The layout is installed on the window itself and reparents the page to it. The 300 ms of
    // events afterwards let the first show settle before any timing starts.
    auto* layout = new QVBoxLayout(mainWindow.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    mainWindow->show();
    runEventsFor(300);
}

StallWatch::StallWatch()
{
    ticker.setInterval(5);
    // Each tick keeps the largest gap since the previous tick. With a 5 ms interval, a result near
    // 5 means no stall; for example, ticks at 5, 10 and 90 ms give 80.
    connect(&ticker, &QTimer::timeout, this, [this] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
}

void StallWatch::start()
{
    longest = 0;
    last = 0;
    clock.start();
    ticker.start();
}

double StallWatch::stop()
{
    ticker.stop();
    // The time since the last tick counts too, so a stall still going on when stop is called is
    // not missed.
    return static_cast<double>(std::max(longest, clock.elapsed() - last));
}

int runWithCore(int argc, char** argv, const std::function<int(PageBenchCore& core)>& run)
{
    const auto scratch = benchsupport::makeScratchDir();
    // Stays 1 when start() fails.
    int code = 1;
    {
        PageBenchCore::prepareEnvironment(scratch);
        QApplication app(argc, argv);
        PageBenchCore core(scratch);
        if (core.start())
            code = run(core);
    }
    fs::remove_all(scratch);
    return code;
}

void printRun(const PageRun& run)
{
    std::printf("page %.1f stall %.1f mib %.5f\n", run.pageMs, run.stallMs, run.mibPerItem);
    std::fflush(stdout);
}

bool parseRun(const std::string& out, PageRun& run)
{
    // rfind takes the last "page ", so earlier log text with that word does not match. The words
    // between the numbers must read "stall" and "mib", or the line is rejected.
    const size_t at = out.rfind("page ");
    if (at == std::string::npos)
        return false;
    std::istringstream in(out.substr(at));
    std::string page, stall, mib;
    return static_cast<bool>(in >> page >> run.pageMs >> stall >> run.stallMs >> mib >> run.mibPerItem)
        && stall == "stall" && mib == "mib";
}

void runEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The 10 ms cap on each processEvents call keeps every pass short, so the deadline is checked
    // often.
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
