/*
 * Measures the my-games page on libraries of growing size, each in a child process of this program
 * started with --my-games N. The child stores the library, caches covers and shows an empty
 * window. It then times the page's first showing, tracks the longest stall while covers settle,
 * and measures resident memory per game, printing one result line. The parent parses that line for
 * each size and prints the figures and the growth of page time from the smallest library to the
 * largest.
 */
#include "mygames_bench.h"

#include "bench_support.h"
#include "page_core.h"

#include "db/DbUtil.h"
#include "ui/mygame/MyGameWidget.h"
#include "utils/EmuType.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<int> kSizes = benchsupport::sized(std::vector<int>{500, 1000, 2000, 5000}, std::vector<int>{20, 40});
constexpr int kCovers = 200;
// The time spent processing events after the first showing, still under the stall watch, so cover
// work arriving late is counted.
const int kCoverSettleMs = benchsupport::sized(1500, 200);
constexpr std::array<int, 6> kPlatforms{FC, GBA, SFC, MD, ARCADE, PS};

// There are only kCovers distinct URLs, so game i and game i + 200 share a cover and the 200
// cached covers serve every game.
std::string coverUrl(int i)
{
    return "http://127.0.0.1:9/images/cover/" + std::to_string(1000001 + i % kCovers) + ".png";
}

// Four catalogue games in the current language for every imported one, so that the
// first showing renames nothing and asks the service nothing.
void storeLibrary(int games, const std::filesystem::path& romPath)
{
    auto storage = DbUtil::storage();
    auto transaction = storage->transaction();
    for (int i = 0; i < games; ++i) {
        db::Game g;
        // Every fifth game (i = 4, 9, …) is imported, with type 2, id i + 1, no cover and a folder
        // under LocalGame. The rest are catalogue games of type 1 with ids from 1000001 and a
        // cover URL.
        const bool imported = i % 5 == 4;
        g.id = imported ? static_cast<uint64_t>(i + 1) : 1000000 + static_cast<uint64_t>(i + 1);
        g.type = imported ? 2 : 1;
        // Platforms cycle through the six in kPlatforms.
        g.emu_type = kPlatforms[static_cast<size_t>(i) % kPlatforms.size()];
        g.name = "\xE6\xB8\xB8\xE6\x88\x8F Game " + std::to_string(i + 1);
        g.size = "12.5";
        g.icon = imported ? std::string() : coverUrl(i);
        const std::string platform(emuTypeName(g.emu_type));
        g.save_menu = ((imported ? romPath / "LocalGame" : romPath) / platform / std::to_string(g.id)).string();
        g.filenames = {"game.rom"};
        g.update_time = 1700000000 + (i * 7919) % games;
        g.installed = true;
        g.lang = 1;
        storage->replace(g);
    }
    transaction.commit();
}

struct PageRun {
    double pageMs = 0;
    double stallMs = 0;
    double mibPerGame = 0;
};

// The run's result line among what the program logged.
bool parseRun(const std::string& out, PageRun& run)
{
    // Takes the last "page " in the output, since the child may log other text first. The text
    // from there must read "page <ms> stall <ms> mib <value>", or parsing fails.
    const size_t at = out.rfind("page ");
    if (at == std::string::npos)
        return false;
    std::istringstream in(out.substr(at));
    std::string page, stall, mib;
    return static_cast<bool>(in >> page >> run.pageMs >> stall >> run.stallMs >> mib >> run.mibPerGame) &&
           stall == "stall" && mib == "mib";
}

} // namespace

int runMyGamesPage(int argc, char** argv, int games)
{
    const auto scratch = benchsupport::makeScratchDir();
    int code = 1;
    {
        PageBenchCore::prepareEnvironment(scratch);
        QApplication app(argc, argv);
        PageBenchCore core(scratch);
        if (!core.start())
            return 1;
        storeLibrary(games, scratch / "Games");
        // Covers are cached before the page exists, so its first showing finds every cover URL the
        // library uses already in the cache.
        for (int i = 0; i < kCovers; ++i)
            core.cacheCover(coverUrl(i));

        auto* page = new MyGameWidget(core.window());
        auto* layout = new QVBoxLayout(core.window());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
        core.window()->show();
        // The empty window is shown and left to settle first, so its own setup falls outside both
        // the memory baseline and the timing.
        runEventsFor(300);
        const double before = benchsupport::residentMiB();

        StallWatch stalls;
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        page->initIfNeed();
        // One pass of events and a forced repaint limit pageMs to the first painted page; covers
        // that arrive later fall into the settle period.
        QCoreApplication::processEvents();
        core.window()->repaint();
        const double pageMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        runEventsFor(kCoverSettleMs);
        const double stallMs = stalls.stop();
        const double after = benchsupport::residentMiB();
        // This format must match what parseRun reads: the words page, stall and mib, each followed
        // by its number.
        std::printf("page %.1f stall %.1f mib %.4f\n", pageMs, stallMs, (after - before) / games);
        std::fflush(stdout);
        code = 0;
    }
    std::filesystem::remove_all(scratch);
    return code;
}

bool runMyGamesBenchmark(const std::string& self)
{
    std::vector<PageRun> runs(kSizes.size());
    for (size_t i = 0; i < kSizes.size(); ++i) {
        std::string out;
        // A failed child or output that cannot be parsed ends the benchmark.
        if (!benchsupport::runAndRead({self, "--my-games", std::to_string(kSizes[i])}, out) ||
            !parseRun(out, runs[i])) {
            std::fprintf(stderr, "my games: the run with %d games failed: %s\n", kSizes[i], out.c_str());
            return false;
        }
        std::printf("my games page ms (%d games): %.1f\n", kSizes[i], runs[i].pageMs);
        std::printf("my games longest stall ms (%d games): %.1f\n", kSizes[i], runs[i].stallMs);
        std::printf("my games MiB per game (%d games): %.4f\n", kSizes[i], runs[i].mibPerGame);
        std::fflush(stdout);
    }
    // Prints growth next to the size ratio: with 5000 and 500 games, a page whose cost is linear
    // in the game count would show 10.
    std::printf("my games page growth %d/%d: %.2f (linear is %.0f)\n", kSizes.back(), kSizes.front(),
                runs.back().pageMs / runs.front().pageMs, static_cast<double>(kSizes.back()) / kSizes.front());
    return true;
}
