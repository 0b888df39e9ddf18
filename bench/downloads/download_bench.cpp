/*
 * Times DownloadMgr fetching a set of generated volumes from the demo service, against one curl
 * process fetching the same volumes. placeVolumes finds archives the service answers for and
 * overwrites their files on disk with seeded random bytes of fixed sizes. Each run then downloads
 * them into numbered files in the scratch folder, checks every file's size, deletes the files and
 * reports the time, or a negative value. runDownloadBenchmark alternates the two sides, stops at
 * the first failure and turns the two medians into a ratio.
 */
#include "download_bench.h"

#include "bench_support.h"
#include "demo_service.h"
#include "utils/DownloadMgr.h"

#include <helmkit/strings.h>

#include <httplib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::seconds;

// placeVolumes splits this total over the volumes, and printSide divides it by the median time, so
// the volumes must add up to exactly this many bytes.
const uint64_t kTotalBytes = benchsupport::sized(1ull << 30, 3ull << 20);
constexpr int kVolumes = 3;
const int kRuns = benchsupport::sized(5, 1);

// One volume the service offers: its address and its file in the service's folder.
struct Volume {
    std::string url;
    fs::path served;
    uint64_t bytes = 0;
};

// Refills a 1 MiB block with fresh engine output for each MiB and writes only what is left for the
// last piece, so the file has exactly `bytes` bytes. The result is the stream's state, which is
// false when the file could not be opened or a write failed.
bool writeRandomFile(const fs::path& path, uint64_t bytes, std::mt19937_64& engine)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
    for (uint64_t written = 0; written < bytes;) {
        for (auto& word : block)
            word = engine();
        const uint64_t piece = std::min<uint64_t>(bytes - written, 1 << 20);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(piece));
        written += piece;
    }
    return static_cast<bool>(out);
}

// The first game archives the service offers as single files become the volumes: the
// service keeps a file it has made, so the large volumes written over them are what
// it serves from then on.
std::vector<Volume> placeVolumes(const std::string& base, const fs::path& serviceData)
{
    httplib::Client client(base);
    std::vector<Volume> volumes;
    // The fixed seed makes every benchmark run serve the same contents.
    std::mt19937_64 engine(7);
    // Probes ids 1000001 to 1000099 with HEAD and keeps the first kVolumes that answer 200; the
    // loop stops as soon as enough are found.
    for (int id = 1000001; id < 1000100 && static_cast<int>(volumes.size()) < kVolumes; ++id) {
        const std::string name = "games/" + std::to_string(id) + ".zip";
        const auto answer = client.Head("/files/" + name);
        if (!answer || answer->status != 200)
            continue;
        // Each volume gets kTotalBytes / kVolumes, and the first also gets the remainder. With 1
        // GiB, 1073741824 / 3 is 357913941 remainder 1, so volume 0 has 357913942 bytes and the
        // three add up to kTotalBytes.
        Volume volume{base + "/files/" + name, serviceData / "files" / name,
                      kTotalBytes / kVolumes + (volumes.empty() ? kTotalBytes % kVolumes : 0)};
        // A failed write leaves no usable set, so the whole result is empty.
        if (!writeRandomFile(volume.served, volume.bytes, engine))
            return {};
        volumes.push_back(volume);
    }
    // Fewer than kVolumes answering archives also yields an empty vector, which the caller treats
    // as failure.
    return static_cast<int>(volumes.size()) == kVolumes ? volumes : std::vector<Volume>{};
}

// Pairs files[n] with volumes[n] by position, so files needs at least as many entries as volumes.
// A missing or unreadable file sets ec and fails the check, as does any size that differs from the
// volume's.
bool complete(const std::vector<Volume>& volumes, const std::vector<fs::path>& files)
{
    for (size_t n = 0; n < volumes.size(); ++n) {
        std::error_code ec;
        if (fs::file_size(files[n], ec) != volumes[n].bytes || ec)
            return false;
    }
    return true;
}

// Names the outputs <prefix>0.bin, <prefix>1.bin and <prefix>2.bin in volume order, so complete
// can match them by index.
std::vector<fs::path> targets(const fs::path& dir, const char* prefix)
{
    std::vector<fs::path> files;
    for (int n = 0; n < kVolumes; ++n)
        files.push_back(dir / (std::string(prefix) + std::to_string(n) + ".bin"));
    return files;
}

// Errors, such as a file that was never written, are ignored, so cleanup also works after a failed
// download.
void removeAll(const std::vector<fs::path>& files)
{
    std::error_code ec;
    for (const auto& file : files)
        fs::remove(file, ec);
}

// One download of the volumes through the manager, one item each, from the task
// handed over to the task seen finished; a negative value when it did not finish.
double downloadThroughManager(DownloadMgr& mgr, const std::vector<Volume>& volumes, const fs::path& dir)
{
    const std::vector<fs::path> files = targets(dir, "ours");
    auto task = std::make_shared<DownloadTask>();
    // Takes the next id from the manager's counter, so removeTask below finds this task and no
    // earlier run's id is reused.
    task->id = ++mgr.taskIdCounter;
    task->name = L"benchmark";
    for (size_t n = 0; n < volumes.size(); ++n) {
        auto item = std::make_shared<tagDownloadTaskItem>();
        item->id = static_cast<int>(n + 1);
        item->type = INSTALLER;
        item->dir = helmkit::utf8ToWide(dir.string());
        item->fileName = helmkit::utf8ToWide(files[n].filename().string());
        item->urls.push_back({helmkit::utf8ToWide(volumes[n].url)});
        task->items.push_back(item);
    }

    const auto start = Clock::now();
    mgr.insertTask(task);
    // Polls the manager's view of the task every millisecond. The loop ends only when the status
    // is FINISHED or FAILED, so the measured time can include up to one polling interval.
    int status = IDLE;
    while (status != FINISHED && status != FAILED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = mgr.toDownloadInfo(task).status;
    }
    const double took = seconds(Clock::now() - start);
    // The task is removed after the clock stops, so removal is not timed. The files are deleted in
    // every case, so the next run downloads to an empty place.
    mgr.removeTask(static_cast<int>(task->id));
    // FINISHED alone is not enough: each file must also have its volume's exact size.
    const bool whole = status == FINISHED && complete(volumes, files);
    removeAll(files);
    return whole ? took : -1;
}

// One download of the volumes by one curl process, from its start to its end.
double downloadWithCurl(const std::vector<Volume>& volumes, const fs::path& dir)
{
    const std::vector<fs::path> files = targets(dir, "curl");
    // With --fail, curl exits with an error on an HTTP error status, so a failed transfer makes
    // ran false.
    std::vector<std::string> args{"curl", "--silent", "--fail"};
    for (size_t n = 0; n < volumes.size(); ++n) {
        // Each --output pairs with the URL that follows it, so curl writes volume n to file n.
        args.insert(args.end(), {"--output", files[n].string(), volumes[n].url});
    }
    const auto start = Clock::now();
    const bool ran = benchsupport::runQuietly(args);
    const double took = seconds(Clock::now() - start);
    const bool whole = ran && complete(volumes, files);
    removeAll(files);
    return whole ? took : -1;
}

// Takes values by copy so it can sort them, then picks the element at size/2: index 2 of five
// runs, or the only value. values must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printSide(const char* name, const std::vector<double>& times)
{
    // kTotalBytes in whole MiB, 1024 for 1 GiB; divided by the median seconds it gives MiB/s, for
    // example 1024 / 2.0 = 512.
    const double mib = static_cast<double>(kTotalBytes >> 20);
    std::printf("%s: %.3f s (%.0f MiB/s), median of", name, median(times), mib / median(times));
    for (const double t : times)
        std::printf(" %.3f", t);
    std::printf("\n");
}

} // namespace

double runDownloadBenchmark(const std::string& demoService)
{
    const fs::path dir = benchsupport::makeScratchDir();
    double ratio = -1;
    {
        // The service lives in this inner scope so it is destroyed before remove_all deletes its
        // data folder under dir.
        BenchDemoService service(demoService, dir / "demo");
        // An empty base means the service did not start; with no volumes, the code takes the error
        // path below.
        const std::vector<Volume> volumes = service.base().empty() ? std::vector<Volume>{}
                                                                     : placeVolumes(service.base(), dir / "demo");
        std::vector<double> ours;
        std::vector<double> curl;
        if (!volumes.empty()) {
            // One manager serves every run; each run adds and removes its own task.
            DownloadMgr mgr(nullptr, DownloadHooks{});
            for (int run = 0; run < kRuns; ++run) {
                // In turn, so that a change in the machine's load meets both alike.
                const double ourTime = downloadThroughManager(mgr, volumes, dir);
                const double curlTime = downloadWithCurl(volumes, dir);
                // The first failure on either side ends the runs; ours then holds fewer than kRuns
                // entries and ratio stays -1.
                if (ourTime < 0 || curlTime < 0)
                    break;
                ours.push_back(ourTime);
                curl.push_back(curlTime);
            }
        }
        if (static_cast<int>(ours.size()) == kRuns) {
            printSide("DownloadMgr", ours);
            printSide("curl", curl);
            // The ratio is above 1 when the manager is faster: curl at 2.0 s over ours at 1.6 s
            // gives 1.25.
            ratio = median(curl) / median(ours);
        } else {
            std::fprintf(stderr, "the downloads did not complete (service at \"%s\")\n", service.base().c_str());
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ratio;
}
