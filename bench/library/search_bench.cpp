/*
 * Runs the classified search page against a demo service in one process, reports how long tiles
 * and covers take to appear, and lets a parent process start that run and read its result back.
 * runSearchPage starts the service before the QApplication, points every base address at it, and
 * builds the page over the core's window. It then loads the filter data on a separate thread and
 * times the first showing and kSearches repeated searches. Each wait is bounded by kWaitMs, so a
 * page whose covers never arrive fails the run instead of hanging. runSearchBenchmark parses the
 * single "first ... again ... tiles" line.
 */
#include "search_bench.h"

#include "bench_support.h"
#include "demo_service.h"
#include "page_core.h"

#include "ui/classify/ClassifyWidget.h"
#include "ui/gameitem/AbstractItem.h"
#include "ui/gameitem/QtFcLabel.h"
#include "utils/web/BaseUrls.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>
#include <vector>

namespace {

const int kSearches = benchsupport::sized(7, 1);
// A 10 s limit shared by every wait in the run.
constexpr int kWaitMs = 10000;

int tileCount(QListWidget* results)
{
    return results->count();
}

// True once every tile built has its cover (tiles are built for the rows in view
// and near it only) and there is at least one.
bool coversIn(QListWidget* results)
{
    // Rows without a widget have no tile built yet and are skipped. A built tile without a label
    // or pixmap makes the answer false at once.
    int tiles = 0;
    for (int row = 0; row < results->count(); ++row) {
        auto* tile = qobject_cast<AbstractItem*>(results->itemWidget(results->item(row)));
        if (!tile)
            continue;
        if (!tile->iconLabel() || tile->iconLabel()->currentPixmap().isNull())
            return false;
        ++tiles;
    }
    return tiles > 0;
}

// Runs events until the condition holds or the wait runs out; false then.
template <class Condition>
bool waitUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > kWaitMs)
            return false;
        // Each pass processes events for at most 5 ms before the condition is checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

struct Timing {
    double tilesMs = 0;
    double coversMs = 0;
};

// Runs the step, then times it until the tiles are painted and until their covers are.
template <class Step>
bool timeShowing(QWidget* window, QListWidget* results, Step step, Timing& timing)
{
    QElapsedTimer clock;
    clock.start();
    // tilesMs is taken after one round of events and a synchronous repaint, so it covers painting
    // the first grid. coversMs runs on the same clock, so it includes tilesMs.
    step();
    QCoreApplication::processEvents();
    window->repaint();
    timing.tilesMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    if (!waitUntil([results] { return coversIn(results); }))
        return false;
    window->repaint();
    timing.coversMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    // A search that ends with no tiles counts as a failed run.
    return tileCount(results) > 0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // For an even count this is the higher middle value: {3, 1, 4, 2} sorts to 1, 2, 3, 4 and
    // gives 3.
    return values[values.size() / 2];
}

} // namespace

int runSearchPage(int argc, char** argv, const std::string& serviceProgram)
{
    const auto scratch = benchsupport::makeScratchDir();
    PageBenchCore::prepareEnvironment(scratch);
    int code = 1;
    {
        BenchDemoService service(serviceProgram, scratch / "demo");
        if (service.base().empty()) {
            std::fprintf(stderr, "the demo service did not start\n");
            return 1;
        }
        // All four base addresses point at the demo service before the QApplication and the page
        // exist.
        clientApiBaseUrl = serviceBaseUrl = updateBaseUrl = imageBaseUrl = service.base();
        QApplication app(argc, argv);
        PageBenchCore core(scratch);
        if (core.start()) {
            auto* page = new ClassifyWidget(core.window());
            auto* layout = new QVBoxLayout(core.window());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(page);
            int filters = 0;
            // The thread is joined at once, so the main thread waits for initData, and filters is
            // read only after the join.
            std::thread chain([&] { filters = page->initData(std::make_shared<std::string>()); });
            chain.join();
            auto* categories = page->findChild<QComboBox*>("cbCategory");
            auto* results = page->findChild<QListWidget*>("lstClassfy");
            core.window()->show();
            Timing first;
            std::vector<double> tiles, covers;
            // The checks short-circuit: the first timing runs only when initData returned 1 and
            // the category box holds more than one entry.
            bool ok = filters == 1 && waitUntil([categories] { return categories->count() > 1; }) &&
                      timeShowing(core.window(), results, [page] { page->initIfNeed(); }, first);
            for (int i = 0; ok && i < kSearches; ++i) {
                Timing again;
                // Each later search runs after the first showing has already fetched the covers,
                // so it measures cached covers.
                ok = timeShowing(core.window(), results, [page] { page->search(1); }, again);
                tiles.push_back(again.tilesMs);
                covers.push_back(again.coversMs);
            }
            if (ok) {
                // This format must match what runSearchBenchmark reads.
                std::printf("first %.1f %.1f again %.1f %.1f tiles %d\n", first.tilesMs, first.coversMs,
                            median(tiles), median(covers), tileCount(results));
                std::fflush(stdout);
                code = 0;
            }
        }
    }
    std::filesystem::remove_all(scratch);
    return code;
}

bool runSearchBenchmark(const std::string& self)
{
    std::string out;
    std::istringstream in;
    std::string first, again, tilesWord;
    Timing shown, cached;
    int tiles = 0;
    // The run's result line among what the program logged.
    if (benchsupport::runAndRead({self, "--search"}, out) && out.rfind("first ") != std::string::npos) {
        in.str(out.substr(out.rfind("first ")));
        in >> first >> shown.tilesMs >> shown.coversMs >> again >> cached.tilesMs >> cached.coversMs >> tilesWord >>
            tiles;
    }
    // When the run or its line is missing, first stays empty and this check fails as well.
    if (!in || first != "first" || again != "again") {
        std::fprintf(stderr, "search: the run failed: %s\n", out.c_str());
        return false;
    }
    std::printf("search page first show ms: %.1f tiles, %.1f with covers\n", shown.tilesMs, shown.coversMs);
    std::printf("search page ms (%d results, cached covers): %.1f tiles, %.1f with covers\n", tiles, cached.tilesMs,
                cached.coversMs);
    return true;
}
