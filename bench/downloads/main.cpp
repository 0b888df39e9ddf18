// orvane-bench-downloads: downloading 1 GiB in three volumes from the demo service
// through DownloadMgr next to curl, and unpacking a large zip through ZipUtil next to
// bsdtar.
#include "download_bench.h"
#include "unpack_bench.h"

#include <cstdio>
#include <filesystem>

int main()
{
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const double download = runDownloadBenchmark((self.parent_path() / "orvane-demo-service").string());
    if (download < 0)
        return 1;
    const double unpack = runUnpackBenchmark();
    if (unpack < 0)
        return 1;
    std::printf("download throughput ratio: %.2f\n", download);
    std::printf("unpack throughput ratio: %.2f\n", unpack);
    return 0;
}
