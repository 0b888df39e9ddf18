// orvane-bench-library: the library's ROM scan next to `find` and its database
// next to the sqlite3 shell.
#include "scan_bench.h"
#include "store_bench.h"

#include <cstdio>

int main()
{
    const double scan = runScanBenchmark();
    const double store = runStoreBenchmark();
    if (scan < 0 || store < 0)
        return 1;
    std::printf("scan ratio: %.2f\n", scan);
    std::printf("store ratio: %.2f\n", store);
    return 0;
}
