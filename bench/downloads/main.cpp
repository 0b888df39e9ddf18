// orvane-bench-downloads: downloading a large file through DownloadMgr next to curl,
// and unpacking a large zip through ZipUtil next to bsdtar.
#include "download_bench.h"
#include "unpack_bench.h"

#include <cstdio>

int main()
{
    const double download = runDownloadBenchmark();
    if (download < 0)
        return 1;
    const double unpack = runUnpackBenchmark();
    if (unpack < 0)
        return 1;
    std::printf("download throughput ratio: %.2f\n", download);
    std::printf("unpack throughput ratio: %.2f\n", unpack);
    return 0;
}
