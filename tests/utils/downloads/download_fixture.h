#pragma once

#include "support/demo_service.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include "utils/DownloadMgr.h"
#include "utils/DownloadReason.h"

#include <QObject>
#include <QProcess>

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace downloadtest {

using DemoService = testsupport::DemoService;

// A task's reason as its row shows it.
inline std::string shownReason(const DownloadInfo& info)
{
    return DownloadReason::words(info.reason).toStdString();
}

// A loopback server for what the demo service does not play: it serves one file at
// /file/<name> in small slices with a pause between them, can answer GET (not HEAD)
// with a given status or a 206 whose Content-Range starts elsewhere, and can keep
// the address checks (HEAD) waiting for their answer.
class SlowServer {
public:
    struct Behaviour {
        std::string body;
        size_t sliceBytes = 16 * 1024;
        int sliceDelayMs = 50;     // after each slice
        int getStatus = 0;          // a status for GET answers, 0 to serve the file
        bool wrongRange = false;    // answer range requests with the whole file as a 206 from 0
        int headDelayMs = 0;        // before each HEAD answer (cut short by the server's end)
        size_t headLength = 0;      // the length HEAD answers report; 0: the file's
    };

    explicit SlowServer(Behaviour behaviour);
    ~SlowServer();

    std::string url(const std::string& name) const;
    // The Range headers of the GET requests received so far.
    std::vector<std::string> ranges() const;
    // The HEAD requests received so far.
    int headRequests() const;

private:
    Behaviour behaviour_;
    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<bool> closing_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> ranges_;
    int headRequests_ = 0;
};

// A manager with stand-in library hooks, its signals recorded on the GUI thread.
class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The manager is made on first use, so that a test can change `hooks` first.
    DownloadMgr& mgr();
    void destroyManager();

    // A task of one game item (id 1000002 unless said) downloading into games/.
    std::shared_ptr<DownloadTask> gameTask(const std::vector<std::string>& urls, const std::string& fileName,
                                           int gameId = 1000002);

    // Inserts the task as IDLE and waits until its run has ended.
    DownloadInfo runTask(const std::shared_ptr<DownloadTask>& task,
                         std::chrono::milliseconds limit = testsupport::kWaitLimit);
    // Waits until the worker is between tasks with the task in a final status.
    DownloadInfo waitForEnd(const std::shared_ptr<DownloadTask>& task,
                            std::chrono::milliseconds limit = testsupport::kWaitLimit);
    // Waits until a recorded signal of the task satisfies the predicate.
    bool waitForSignal(int64_t taskId, const std::function<bool(const DownloadInfo&)>& predicate);

    std::vector<int> statusesOf(int64_t taskId) const;
    std::filesystem::path gamesDir() const { return dir / "games"; }
    std::wstring wide(const std::filesystem::path& path) const;

    testsupport::TempDir dir;
    DownloadHooks hooks;
    QObject receiver;  // lives on the GUI thread: worker signals arrive queued
    std::vector<DownloadInfo> statusSignals;
    std::vector<DownloadInfo> addedSignals;
    std::vector<DownloadInfo> removedSignals;
    std::vector<size_t> itemsChangedSignals;
    std::vector<uint64_t> finishedGames;

private:
    std::unique_ptr<DownloadMgr> mgr_;
};

// The suite that also runs the demo service.
class DemoDownloadTest : public DownloadTest {
protected:
    void SetUp() override;
    void TearDown() override;

    QStringList demoArguments; // set before SetUp: more options for the service
    std::unique_ptr<DemoService> demo;
};

} // namespace downloadtest
