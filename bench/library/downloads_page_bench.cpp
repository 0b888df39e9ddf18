/*
 * Measures the download management page on stored downloads. Each size runs in a child process of
 * this program, which fills the database with games and matching download rows left in DOWNLOADING
 * state at 100 of 1000 bytes. The child then opens the page, times its first load while watching
 * repaint stalls, and ticks and removes every row. It prints a result line for parseRun and a
 * removal line; the parent reads both and prints per-size figures and the growth from the smallest
 * size to the largest.
 */
#include "downloads_page_bench.h"

#include "bench_support.h"
#include "page_core.h"

#include "db/DbUtil.h"
#include "ui/downloadmgr/DownloadMgrWidget.h"
#include "utils/DownloadTypes.h"
#include "utils/EmuType.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>

namespace {

// Each size gets its own child run; the growth lines divide the last size's figures by the
// first's.
constexpr std::array<int, 3> kSizes{500, 5000, 50000};

// Everything is written in one transaction, committed at the end. Download i belongs to game
// 1000000 + i, which is also its tid.
void storeDownloads(int downloads, const std::filesystem::path& romPath)
{
    auto storage = DbUtil::storage();
    auto transaction = storage->transaction();
    for (int i = 1; i <= downloads; ++i) {
        db::Game game;
        game.id = 1000000 + static_cast<uint64_t>(i);
        game.name = "\xE6\xB8\xB8\xE6\x88\x8F Game " + std::to_string(i);
        game.type = 1;
        game.emu_type = FC;
        game.save_menu = (romPath / "FC" / std::to_string(game.id)).string();
        game.installed = false;
        storage->replace(game);
        db::DownloadTask row;
        row.id = i;
        row.name = helmkit::utf8ToWide(game.name);
        row.downloaded_size = 100;
        row.total_size = 1000;
        row.status = DOWNLOADING;
        row.item_type = GAME;
        row.tid = static_cast<int>(game.id);
        storage->replace(row);
    }
    transaction.commit();
}

// The stall of the removal of every download, on its own line after the run's.
bool parseRemoval(const std::string& out, double& removalMs)
{
    // Searches from the end so the last removal line counts, and reads the number right after the
    // 8 characters of "removal ".
    const size_t at = out.rfind("removal ");
    return at != std::string::npos && std::istringstream(out.substr(at + 8)) >> removalMs;
}

} // namespace

int runDownloadPage(int argc, char** argv, int downloads)
{
    return runWithCore(argc, argv, [downloads](PageBenchCore& core) {
        storeDownloads(downloads, core.scratch() / "Games");
        auto* page = new DownloadMgrWidget(core.window());
        core.showPage(page);
        const double before = benchsupport::residentMiB();
        const auto* list = page->findChild<QListWidget*>("lstDownload");

        StallWatch stalls;
        stalls.start();
        QElapsedTimer clock;
        clock.start();
        page->initIfNeed();
        // Events are processed until the page stops loading and the list has at least one row, so
        // pageMs covers asynchronous loading as well as initIfNeed.
        while (page->loading() || list->count() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A forced repaint puts the first painting of the rows inside the measured time.
        core.window()->repaint();
        const double pageMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        // The stall watch keeps running through runEventsFor(300), so work that follows the first
        // rows still counts.
        runEventsFor(300);
        const double stallMs = stalls.stop();
        // Resident memory growth divided by the download count gives MiB per download; 25 MiB more
        // for 50000 downloads gives 0.0005.
        const double after = benchsupport::residentMiB();

        stalls.start();
        // Ticking chkAll before pressing btnRemove makes the removal act on every row; the exit
        // code is 0 only if the list ends up empty.
        page->findChild<QCheckBox*>("chkAll")->click();
        page->findChild<QPushButton*>("btnRemove")->click();
        runEventsFor(300);
        const double removalMs = stalls.stop();
        printRun({pageMs, stallMs, (after - before) / downloads});
        std::printf("removal %.1f\n", removalMs);
        std::fflush(stdout);
        return list->count() == 0 ? 0 : 1;
    });
}

bool runDownloadPageBenchmark(const std::string& self)
{
    std::array<PageRun, kSizes.size()> runs;
    std::array<double, kSizes.size()> removals{};
    for (size_t i = 0; i < kSizes.size(); ++i) {
        std::string out;
        if (!benchsupport::runAndRead({self, "--download-page", std::to_string(kSizes[i])}, out)
            || !parseRun(out, runs[i]) || !parseRemoval(out, removals[i])) {
            std::fprintf(stderr, "download page: the run with %d downloads failed: %s\n", kSizes[i], out.c_str());
            return false;
        }
        std::printf("download page ms (%d downloads): %.1f\n", kSizes[i], runs[i].pageMs);
        std::printf("download page longest stall ms (%d downloads): %.1f\n", kSizes[i], runs[i].stallMs);
        std::printf("download page longest stall ms removing all (%d downloads): %.1f\n", kSizes[i],
                    removals[i]);
        std::printf("download page MiB per download (%d downloads): %.5f\n", kSizes[i], runs[i].mibPerItem);
        std::fflush(stdout);
    }
    // Largest size over smallest: page times of 4.0 ms and 400 ms give 100, the value a cost
    // linear in the number of rows would show.
    std::printf("download page growth 50000/500: %.2f (linear is 100)\n", runs.back().pageMs / runs.front().pageMs);
    std::printf("download page stall growth 50000/500: %.2f (none is 1)\n", runs.back().stallMs / runs.front().stallMs);
    return true;
}
