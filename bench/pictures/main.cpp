// orvane-bench-pictures: a page of 400 covers asked of the image loader at once, next to
// curl fetching the same addresses in parallel; the GUI-thread time per picture, and
// the memory of the decoded pictures that the page's tiles keep.
#include "curl_reference.h"
#include "demo_service.h"
#include "loader_run.h"

#include <pixmill/ImageLoader.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kPictures = 400;
constexpr int kCovers = 220;
constexpr int kRounds = 3;
constexpr int kCurlParallel = 8;

// Every round asks for addresses of its own (the query is not part of the picture), so
// that neither the loader's disk cache nor curl's files are warm.
std::vector<std::string> addresses(const std::string& base, int round)
{
    std::vector<std::string> urls;
    for (int i = 0; i < kPictures; ++i)
        urls.push_back(base + "/images/cover/" + std::to_string(1000001 + i % kCovers) + ".png?round="
                       + std::to_string(round) + "&n=" + std::to_string(i));
    return urls;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    const auto scratch = benchsupport::makeScratchDir();
    setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    BenchApplication app(argc, argv);
    ImageLoader::init();

    int status = 0;
    {
        BenchDemoService service(scratch / "demo");
        if (service.base().empty()) {
            std::fprintf(stderr, "the demo service did not start\n");
            return 1;
        }
        // The service draws each picture on its first request: not part of the runs.
        if (fetchWithCurl(addresses(service.base(), -1), kCurlParallel, scratch / "curl") < 0) {
            std::fprintf(stderr, "curl could not fetch the pictures\n");
            return 1;
        }

        std::vector<double> curl, loader, loaderGui, cachedGui;
        long long pageBytes = 0;
        for (int round = 0; round < kRounds && status == 0; ++round) {
            const auto urls = addresses(service.base(), round);
            curl.push_back(fetchWithCurl(addresses(service.base(), kRounds + round), kCurlParallel,
                                         scratch / "curl"));
            const LoaderFigures cold = loadPaths(app, urls);
            const LoaderFigures cached = loadPaths(app, urls);
            if (curl.back() < 0 || cold.seconds < 0 || cached.seconds < 0) {
                std::fprintf(stderr, "pictures missing in round %d\n", round);
                status = 1;
            }
            loader.push_back(cold.seconds);
            loaderGui.push_back(cold.guiSeconds);
            cachedGui.push_back(cached.guiSeconds);
            pageBytes = cold.pictureBytes;
        }
        if (status == 0) {
            const double curlTime = median(curl);
            const double loaderTime = median(loader);
            std::printf("%d covers: image loader %.3f s, curl (%d at a time) %.3f s\n", kPictures, loaderTime,
                        kCurlParallel, curlTime);
            std::printf("image loader / curl time ratio: %.2f\n", loaderTime / curlTime);
            std::printf("GUI-thread time per picture: %.3f ms downloaded, %.3f ms from the disk cache\n",
                        median(loaderGui) * 1000 / kPictures, median(cachedGui) * 1000 / kPictures);
            std::printf("decoded pictures kept by %d tiles: %.1f MiB (%.1f KiB a tile)\n", kPictures,
                        static_cast<double>(pageBytes) / (1 << 20),
                        static_cast<double>(pageBytes) / 1024 / kPictures);
        }
    }
    ImageLoader::shutdown();
    std::filesystem::remove_all(scratch);
    return status;
}
