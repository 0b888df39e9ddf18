/*
 * Times a full library rebuild from a freshly made download tree against a plain `find` over the
 * same tree. The rebuild moves files into their games' folders and stores rows, so each repetition
 * makes the tree anew and uses a new database file; a second pass over the same tree or library
 * would be different work. runRescanBenchmark points OvUtil::config at a local Config for the
 * whole run, rescanOnce takes RomPath from it, and the pointer is cleared before returning. Only
 * the best time of each side counts.
 */
#include "rescan_bench.h"

#include "bench_support.h"
#include "db/DbUtil.h"
#include "ui/mygame/LibraryScan.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::seconds;

const int rescanGames = benchsupport::sized(2000, 20);
// One ROM plus nine companion files per game, so 2,000 games make 20,000 files.
constexpr int filesPerImport = 10;
const int rescanRepetitions = benchsupport::sized(3, 1);

// The download folder anew: each game a folder named by its title under the
// platform's LocalGame folder, with its ROM and companion files.
void makeImportTree(const fs::path& romPath)
{
    // The previous rebuild moved the files, so the tree is removed and remade to give every
    // repetition title-named folders again.
    fs::remove_all(romPath);
    for (int i = 0; i < rescanGames; ++i) {
        const fs::path folder = romPath / "LocalGame" / "FC" / ("game " + std::to_string(i));
        fs::create_directories(folder);
        std::ofstream(folder / "game.nes") << std::string(4096, 'r');
        for (int f = 1; f < filesPerImport; ++f)
            std::ofstream(folder / ("extra " + std::to_string(f) + ".txt")) << "x";
    }
}

// Time of one rescan over a fresh tree and a fresh library in a file of that name;
// negative when not every game was stored.
double rescanOnce(const fs::path& dir, const std::string& libraryName)
{
    makeImportTree(dir / "Games");
    DbUtil::init(helmkit::utf8ToWide((dir / libraryName).string()));
    const auto start = Clock::now();
    // Progress is ignored, the cancel check never asks to stop, and messages are dropped, so only
    // the rebuild's own work falls inside the timed span.
    const auto result = LibraryScan::rebuild(LibraryScan::plan(OvUtil::config->RomPath, 0, nullptr), [](int, int) {},
                                             [] { return false; }, [](const QString&) {});
    const double elapsed = seconds(Clock::now() - start);
    std::vector<db::Game> games;
    // The stored rows are counted after the clock has stopped.
    DbUtil::getAll(games);
    if (result != LibraryScan::RescanResult::Rebuilt || games.size() != static_cast<size_t>(rescanGames)) {
        std::fprintf(stderr, "rescan: %zu of %d games stored\n", games.size(), rescanGames);
        return -1;
    }
    return elapsed;
}

} // namespace

double runRescanBenchmark()
{
    const fs::path dir = benchsupport::makeScratchDir();
    if (dir.empty()) {
        std::fprintf(stderr, "rescan: cannot create a temporary folder\n");
        return -1;
    }
    Config config(helmkit::utf8ToWide((dir / "orvane.cfg").string()));
    config.RomPath = helmkit::utf8ToWide((dir / "Games").string());
    OvUtil::config = &config;

    // Both start at the largest double, so the first repetition's time becomes the first minimum.
    double ours = std::numeric_limits<double>::max();
    double reference = std::numeric_limits<double>::max();
    bool ok = true;
    // The loop stops at the first failure of either the rescan or find.
    for (int i = 0; i < rescanRepetitions && ok; ++i) {
        const double once = rescanOnce(dir, "library-" + std::to_string(i) + ".db");
        ok = once >= 0;
        ours = std::min(ours, once);
        const auto start = Clock::now();
        // Only find's run is timed here; its output is discarded.
        ok = ok && benchsupport::runQuietly({"find", (dir / "Games").string()});
        reference = std::min(reference, seconds(Clock::now() - start));
    }
    OvUtil::config = nullptr;
    fs::remove_all(dir);
    if (!ok)
        return -1;
    std::printf("rescan of %d imported games (%d files), each moved into its own folder: ours %.1f ms, find %.1f ms\n",
                rescanGames, rescanGames * filesPerImport, ours * 1000, reference * 1000);
    // Above 1 means ours was faster than find; for example, find at 30 ms and ours at 60 ms give
    // 0.5.
    return reference / ours;
}
