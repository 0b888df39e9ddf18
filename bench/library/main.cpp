// orvane-bench-library: the library's ROM scan and its database next to the same
// work done in-process without our layers, the rebuild of the library from its
// folders next to `find` over them, then the my-games page on growing libraries
// and the classified search page, then 下载管理 on growing lists. The page runs
// happen in fresh processes of this program (--my-games N, --search,
// --download-page N).
#include "downloads_page_bench.h"
#include "mygames_bench.h"
#include "rescan_bench.h"
#include "scan_bench.h"
#include "search_bench.h"
#include "store_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--my-games") == 0)
        return runMyGamesPage(1, argv, std::atoi(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--download-page") == 0)
        return runDownloadPage(1, argv, std::atoi(argv[2]));
    if (argc == 2 && std::strcmp(argv[1], "--search") == 0)
        return runSearchPage(1, argv, DEMO_SERVICE_PATH);

    const double scan = runScanBenchmark();
    const double store = runStoreBenchmark();
    const double rescan = runRescanBenchmark();
    if (scan < 0 || store < 0 || rescan < 0)
        return 1;
    std::printf("scan ratio: %.2f\n", scan);
    std::printf("store ratio: %.2f\n", store);
    std::printf("rescan ratio (find / ours): %.2f\n", rescan);
    std::fflush(stdout);
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    if (!runMyGamesBenchmark(self) || !runSearchBenchmark(self) || !runDownloadPageBenchmark(self))
        return 1;
    return 0;
}
