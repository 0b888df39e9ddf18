#include "download_bench.h"

#include "bench_support.h"
#include "utils/DownloadMgr.h"

#include <helmkit/strings.h>

#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::seconds;

constexpr uint64_t kFileBytes = 512ull << 20;
constexpr int kRepetitions = 3;

bool makeFile(const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    std::mt19937_64 engine(7);
    std::vector<uint64_t> block((1 << 20) / sizeof(uint64_t));
    for (uint64_t written = 0; written < kFileBytes; written += 1 << 20) {
        for (auto& word : block)
            word = engine();
        out.write(reinterpret_cast<const char*>(block.data()), 1 << 20);
    }
    return static_cast<bool>(out);
}

// Serves the file at /file with its length, read from disk in 1 MiB blocks.
class FileServer {
public:
    explicit FileServer(const fs::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        server_.Get("/file", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kFileBytes, "application/octet-stream",
                                     [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                         std::vector<char> block(std::min<size_t>(length, 1 << 20));
                                         const ssize_t got = ::pread(fd_, block.data(), block.size(),
                                                                     static_cast<off_t>(offset));
                                         return got > 0 && sink.write(block.data(), static_cast<size_t>(got));
                                     });
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    ~FileServer()
    {
        server_.stop();
        thread_.join();
        ::close(fd_);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/file"; }

private:
    int fd_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
};

// One download of the address into dir through the manager; its duration from the
// moment the worker takes the task, or a negative value when it did not finish.
double downloadThroughManager(DownloadMgr& mgr, const std::string& url, const fs::path& dir)
{
    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = 1;
    item->type = INSTALLER;
    item->dir = helmkit::utf8ToWide(dir.string());
    item->fileName = L"file.bin";
    item->urls.push_back({helmkit::utf8ToWide(url)});
    auto task = std::make_shared<DownloadTask>();
    task->id = ++mgr.taskIdCounter;
    task->name = L"benchmark";
    task->items.push_back(item);

    mgr.insertTask(task);
    // Timed from the worker's pick, so that its idle polling does not count.
    int status = IDLE;
    while (status == IDLE) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        status = mgr.toDownloadInfo(task).status;
    }
    const auto start = Clock::now();
    while (status != FINISHED && status != FAILED) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        status = mgr.toDownloadInfo(task).status;
    }
    const double took = seconds(Clock::now() - start);
    mgr.removeTask(static_cast<int>(task->id));
    const bool complete = status == FINISHED && fs::file_size(dir / "file.bin") == kFileBytes;
    fs::remove(dir / "file.bin");
    return complete ? took : -1;
}

double downloadWithCurl(const std::string& url, const fs::path& dir)
{
    const std::string out = (dir / "curl.bin").string();
    const auto start = Clock::now();
    const bool ran = benchsupport::runQuietly({"curl", "--silent", "--fail", "--output", out, url});
    const double took = seconds(Clock::now() - start);
    const bool complete = ran && fs::file_size(out) == kFileBytes;
    fs::remove(out);
    return complete ? took : -1;
}

} // namespace

double runDownloadBenchmark()
{
    const fs::path dir = fs::temp_directory_path() / ("orvane-bench-downloads-" + std::to_string(::getpid()));
    fs::create_directories(dir / "ours");
    const fs::path source = dir / "served.bin";
    double ratio = -1;
    if (makeFile(source)) {
        FileServer server(source);
        double ours = std::numeric_limits<double>::max();
        double curl = std::numeric_limits<double>::max();
        {
            DownloadMgr mgr(nullptr, DownloadHooks{});
            for (int n = 0; n < kRepetitions && ours > 0; ++n)
                ours = std::min(ours, downloadThroughManager(mgr, server.url(), dir / "ours"));
        }
        for (int n = 0; n < kRepetitions && curl > 0; ++n)
            curl = std::min(curl, downloadWithCurl(server.url(), dir));
        const double mib = static_cast<double>(kFileBytes >> 20);
        if (ours > 0)
            std::printf("DownloadMgr: %.3f s (%.0f MiB/s)\n", ours, mib / ours);
        if (curl > 0)
            std::printf("curl: %.3f s (%.0f MiB/s)\n", curl, mib / curl);
        if (ours > 0 && curl > 0)
            ratio = curl / ours;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ratio;
}
