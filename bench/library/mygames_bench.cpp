#include "mygames_bench.h"

#include "bench_support.h"
#include "page_core.h"

#include "db/DbUtil.h"
#include "ui/mygame/MyGameWidget.h"
#include "utils/EmuType.h"

#include <QApplication>
#include <QElapsedTimer>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::vector<int> kSizes = benchsupport::sized(std::vector<int>{500, 1000, 2000, 5000}, std::vector<int>{20, 40});
constexpr int kCovers = 200;
const int kCoverSettleMs = benchsupport::sized(1500, 200);
constexpr std::array<int, 6> kPlatforms{FC, GBA, SFC, MD, ARCADE, PS};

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
        const bool imported = i % 5 == 4;
        g.id = imported ? static_cast<uint64_t>(i + 1) : 1000000 + static_cast<uint64_t>(i + 1);
        g.type = imported ? 2 : 1;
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

} // namespace

int runMyGamesPage(int argc, char** argv, int games)
{
    return runWithCore(argc, argv, [games](PageBenchCore& core) {
        storeLibrary(games, core.scratch() / "Games");
        for (int i = 0; i < kCovers; ++i)
            core.cacheCover(coverUrl(i));
        auto* page = new MyGameWidget(core.window());
        core.showPage(page);
        const double before = benchsupport::residentMiB();

        StallWatch stalls;
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        page->initIfNeed();
        QCoreApplication::processEvents();
        core.window()->repaint();
        const double pageMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        runEventsFor(kCoverSettleMs);
        const double stallMs = stalls.stop();
        const double after = benchsupport::residentMiB();
        printRun({pageMs, stallMs, (after - before) / games});
        return 0;
    });
}

bool runMyGamesBenchmark(const std::string& self)
{
    std::vector<PageRun> runs(kSizes.size());
    for (size_t i = 0; i < kSizes.size(); ++i) {
        std::string out;
        if (!benchsupport::runAndRead({self, "--my-games", std::to_string(kSizes[i])}, out) ||
            !parseRun(out, runs[i])) {
            std::fprintf(stderr, "my games: the run with %d games failed: %s\n", kSizes[i], out.c_str());
            return false;
        }
        std::printf("my games page ms (%d games): %.1f\n", kSizes[i], runs[i].pageMs);
        std::printf("my games longest stall ms (%d games): %.1f\n", kSizes[i], runs[i].stallMs);
        std::printf("my games MiB per game (%d games): %.4f\n", kSizes[i], runs[i].mibPerItem);
        std::fflush(stdout);
    }
    std::printf("my games page growth %d/%d: %.2f (linear is %.0f)\n", kSizes.back(), kSizes.front(),
                runs.back().pageMs / runs.front().pageMs, static_cast<double>(kSizes.back()) / kSizes.front());
    return true;
}
