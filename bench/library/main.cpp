// orvane-bench-library: the library database's speed next to the sqlite3 shell.
#include "store_bench.h"

#include <cstdio>

int main()
{
    const double store = runStoreBenchmark();
    if (store < 0)
        return 1;
    std::printf("store ratio: %.2f\n", store);
    return 0;
}
