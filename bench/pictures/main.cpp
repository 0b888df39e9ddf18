// orvane-bench-pictures: a page of 400 covers asked of the image loader at once, next to
// curl fetching the same addresses in parallel; the GUI-thread time per picture, and
// the memory of the decoded pictures that the page's tiles keep. Three ways of asking:
// the local files alone, the pictures decoded by the loader at tile size (as the pages
// ask now), and the files decoded by each receiver on the GUI thread (as they did).
#include "bench_support.h"
#include "curl_reference.h"
#include "demo_service.h"
#include "loader_run.h"

#include <pixmill/ImageLoader.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

const int kPictures = benchsupport::sized(400, 16);
constexpr int kCovers = 220;
const int kRounds = benchsupport::sized(3, 1);
// Parallel transfers, as a browser opens them to one host.
constexpr int kCurlParallel = 8;
// The cover of a catalogue tile, cut to the label it fills.
const pixmill::PictureShape kTileCover{{268, 168}, 1.0, 0, pixmill::Fit::Crop};

// Every run asks for addresses of its own (the query is not part of the picture), so
// that neither the loader's disk cache nor curl's files are warm.
std::vector<std::string> addresses(const std::string& base, int run)
{
    std::vector<std::string> urls;
    for (int i = 0; i < kPictures; ++i)
        urls.push_back(base + "/images/cover/" + std::to_string(1000001 + i % kCovers) + ".png?run="
                       + std::to_string(run) + "&n=" + std::to_string(i));
    return urls;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double perPicture(double seconds)
{
    return seconds * 1000 / kPictures;
}

// One way of asking for the pictures: its runs on fresh addresses and again on the same
// ones, which then come from the disk cache.
struct Way {
    using Load = std::function<LoaderFigures(const std::vector<std::string>&)>;

    Way(const char* name, Load load) : name(name), load(std::move(load)) {}

    const char* name;
    Load load;
    std::vector<double> seconds, guiSeconds, cachedGuiSeconds, processorSeconds;
    long long pictureBytes = 0;
    int peakThreads = 0;

    bool run(const std::vector<std::string>& urls)
    {
        const LoaderFigures fresh = load(urls);
        const LoaderFigures cached = load(urls);
        seconds.push_back(fresh.seconds);
        guiSeconds.push_back(fresh.guiSeconds);
        cachedGuiSeconds.push_back(cached.guiSeconds);
        processorSeconds.push_back(fresh.processorSeconds);
        pictureBytes = fresh.pictureBytes;
        peakThreads = std::max(peakThreads, fresh.peakThreads);
        return fresh.seconds >= 0 && cached.seconds >= 0;
    }
};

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
        BenchDemoService service(DEMO_SERVICE_PATH, scratch / "demo");
        if (service.base().empty()) {
            std::fprintf(stderr, "the demo service did not start\n");
            return 1;
        }
        int run = 0;
        // The service draws each picture on its first request: not part of the runs.
        if (fetchWithCurl(addresses(service.base(), run++), kCurlParallel, scratch / "curl") < 0) {
            std::fprintf(stderr, "curl could not fetch the pictures\n");
            return 1;
        }

        Way ways[] = {
            {"local files", [&app](const auto& urls) { return loadPaths(app, urls); }},
            {"pictures decoded at tile size", [&app](const auto& urls) { return loadPictures(app, urls, kTileCover); }},
            {"local files decoded by each receiver, as the pages did",
             [&app](const auto& urls) { return loadAndDecodePaths(app, urls); }},
        };
        std::vector<double> curl;
        for (int round = 0; round < kRounds && status == 0; ++round) {
            curl.push_back(fetchWithCurl(addresses(service.base(), run++), kCurlParallel, scratch / "curl"));
            bool complete = curl.back() >= 0;
            for (Way& way : ways)
                complete = way.run(addresses(service.base(), run++)) && complete;
            if (!complete) {
                std::fprintf(stderr, "pictures missing in round %d\n", round);
                status = 1;
            }
        }
        if (status == 0) {
            const double curlTime = median(curl);
            std::printf("%d covers, curl with %d at a time: %.3f s\n", kPictures, kCurlParallel, curlTime);
            for (const Way& way : ways) {
                std::printf("image loader, %s: %.3f s\n", way.name, median(way.seconds));
                std::printf("  image loader / curl time ratio: %.2f\n", median(way.seconds) / curlTime);
                std::printf("  GUI-thread time per picture: %.3f ms downloaded, %.3f ms from the disk cache\n",
                            perPicture(median(way.guiSeconds)), perPicture(median(way.cachedGuiSeconds)));
                std::printf("  decoded pictures kept by %d tiles: %.1f MiB (%.1f KiB a tile)\n", kPictures,
                            static_cast<double>(way.pictureBytes) / (1 << 20),
                            static_cast<double>(way.pictureBytes) / 1024 / kPictures);
                std::printf("  processor time of all threads %.3f s; %d threads at the peak\n",
                            median(way.processorSeconds), way.peakThreads);
            }
        }
    }
    ImageLoader::shutdown();
    std::filesystem::remove_all(scratch);
    return status;
}
