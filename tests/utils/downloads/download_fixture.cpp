/*
 * Runs the download manager against a local HTTP server in tests. SlowServer binds an httplib
 * server to a free loopback port and runs it on its own thread. It serves one body in timed slices
 * and records GET Range headers and HEAD counts under a mutex. Its destructor raises closing_ so
 * that handlers in a wait return early, then stops the server and joins the thread. DownloadTest
 * points the database, handlers, own folders and download hooks at a temporary folder and builds
 * the manager lazily, so a test can change hooks first. It records the manager's signals in
 * vectors that the wait helpers poll.
 */
#include "download_fixture.h"

#include "db/DbUtil.h"
#include "utils/Handler.h"
#include "utils/OwnFiles.h"
#include "utils/ZipUtil.h"

#include <helmkit/strings.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>

namespace downloadtest {

namespace fs = std::filesystem;

namespace {

// These are the statuses in which a run has stopped. waitForEnd counts nothing else as an end, so
// IDLE, READY or DOWNLOADING keep it waiting.
bool isFinal(int status)
{
    return status == FINISHED || status == FAILED || status == PAUSE || status == REMOVED;
}

} // namespace

SlowServer::SlowServer(Behaviour behaviour) : behaviour_(std::move(behaviour))
{
    // The one route handles every request to /file/<name>. Any request that is not GET is counted
    // as a HEAD. Its delay polls closing_ every 10 ms, so a headDelayMs of 35 sleeps four times
    // (40 ms), or less once the server is closing.
    server_.Get("/file/(.+)", [this](const httplib::Request& req, httplib::Response& res) {
        if (req.method == "GET") {
            std::lock_guard lock(mutex_);
            ranges_.push_back(req.get_header_value("Range"));
        } else {
            {
                std::lock_guard lock(mutex_);
                ++headRequests_;
            }
            for (int waited = 0; waited < behaviour_.headDelayMs && !closing_; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (behaviour_.getStatus != 0 && req.method == "GET") {
            // The parsed ranges are cleared so that the error status and page go out whole, not
            // cut to the requested range. The const_cast is needed because the handler gets the
            // request as const.
            const_cast<httplib::Request&>(req).ranges.clear();
            res.status = behaviour_.getStatus;
            res.set_content("<html><body>gone</body></html>", "text/html");
            return;
        }
        // HEAD can report a length other than the body's, for example 5000 for a 1000-byte body.
        // GET always uses the body's real size.
        const size_t size =
            req.method == "HEAD" && behaviour_.headLength != 0 ? behaviour_.headLength : behaviour_.body.size();
        if (behaviour_.wrongRange && req.has_header("Range")) {
            // The ranges are cleared so that httplib sends the body from offset 0. The 206 and its
            // Content-Range then claim the whole file whatever start was asked: a 100-byte body
            // asked for bytes=40- answers "bytes 0-99/100".
            const_cast<httplib::Request&>(req).ranges.clear();
            res.status = 206;
            res.set_header("Content-Range", "bytes 0-" + std::to_string(size - 1) + "/" + std::to_string(size));
        }
        // httplib calls the provider again with the next offset until size bytes are written, and
        // each call writes at most sliceBytes. A 40 KiB body with 16 KiB slices takes three calls
        // (16, 16 and 8 KiB), each followed by its pause. Returning false ends the answer.
        res.set_content_provider(size, "application/octet-stream",
                                 [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                     const size_t n = std::min(length, behaviour_.sliceBytes);
                                     if (closing_ || !sink.write(behaviour_.body.data() + offset, n))
                                         return false;
                                     // The pause follows the slice, so the first bytes come at once.
                                     for (int waited = 0; waited < behaviour_.sliceDelayMs; waited += 10) {
                                         if (closing_)
                                             return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                     }
                                     return true;
                                 });
    });
    // The port is bound before the thread starts, so url() is right at once. Waiting for
    // is_running keeps the first request from racing the listen.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    testsupport::waitFor([this] { return server_.is_running(); });
}

SlowServer::~SlowServer()
{
    // closing_ is set first so that handlers in a delay loop return false. Only then can stop()
    // and join() finish without waiting out the delays.
    closing_ = true;
    server_.stop();
    thread_.join();
}

std::string SlowServer::url(const std::string& name) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/file/" + name;
}

std::vector<std::string> SlowServer::ranges() const
{
    std::lock_guard lock(mutex_);
    return ranges_;
}

int SlowServer::headRequests() const
{
    std::lock_guard lock(mutex_);
    return headRequests_;
}

void DownloadTest::SetUp()
{
    // The database, the handlers and every folder below live in the test's temporary folder, so
    // each test starts empty.
    DbUtil::init(wide(dir / "orvane.db"));
    Handler::init();
    // The test folder stands for the program's data folder: what the manager writes
    // here is the program's own, as what it writes in its tmp and emulator folders is.
    OwnFiles::setOwnFolders({wide(dir.path())});
    hooks.tmpDir = wide(dir / "tmp");
    // A game's file is named by its id (game 1000002 gives 1000002.zip), and no game is unpacked.
    // Emulators go to dir/Emulator/<platform>/<name>, for example Emulator/125/fceux.
    hooks.gameFileName = [](const db::Game& game) { return std::to_wstring(game.id) + L".zip"; };
    hooks.needUnzip = [](int) { return false; };
    hooks.emulatorDir = [this](int platform, const std::string& name) {
        return wide(dir / "Emulator" / std::to_string(platform) / name);
    };
    hooks.extract = &ZipUtil::extract;
}

void DownloadTest::TearDown()
{
    // Ends the manager and its worker while the test's folder, database and receiver still exist.
    destroyManager();
}

DownloadMgr& DownloadTest::mgr()
{
    if (mgr_)
        return *mgr_;
    // The manager gets no parent. Each connection uses receiver as its context, so the recording
    // lambdas run on receiver's thread. The vectors therefore only grow while that thread
    // processes events.
    mgr_ = std::make_unique<DownloadMgr>(nullptr, hooks);
    QObject::connect(mgr_.get(), &DownloadMgr::taskStatusChanged, &receiver,
                     [this](const DownloadInfo& info) { statusSignals.push_back(info); });
    QObject::connect(mgr_.get(), &DownloadMgr::itemAdded, &receiver,
                     [this](const DownloadInfo& info) { addedSignals.push_back(info); });
    QObject::connect(mgr_.get(), &DownloadMgr::itemRemoved, &receiver,
                     [this](const DownloadInfo& info) { removedSignals.push_back(info); });
    QObject::connect(mgr_.get(), &DownloadMgr::itemsChanged, &receiver,
                     [this](size_t num) { itemsChangedSignals.push_back(num); });
    QObject::connect(mgr_.get(), &DownloadMgr::dbGameFinished, &receiver,
                     [this](uint64_t id) { finishedGames.push_back(id); });
    return *mgr_;
}

void DownloadTest::destroyManager()
{
    mgr_.reset();
}

std::shared_ptr<DownloadTask> DownloadTest::gameTask(const std::vector<std::string>& urls,
                                                     const std::string& fileName, int gameId)
{
    // id and dbId are both the game id, matching the rule that a game's item id equals its id.
    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = item->dbId = gameId;
    item->type = GAME;
    item->dir = wide(gamesDir());
    item->fileName = helmkit::utf8ToWide(fileName);
    for (const auto& url : urls)
        item->urls.push_back({helmkit::utf8ToWide(url)});
    auto task = std::make_shared<DownloadTask>();
    // The id comes from the manager's taskIdCounter, so calling gameTask builds the manager, and
    // later changes to hooks no longer reach it.
    task->id = ++mgr().taskIdCounter;
    task->name = L"game " + std::to_wstring(gameId);
    task->items.push_back(item);
    return task;
}

DownloadInfo DownloadTest::runTask(const std::shared_ptr<DownloadTask>& task, std::chrono::milliseconds limit)
{
    task->status = IDLE;
    // EXPECT rather than ASSERT: a refused insertion still waits, and the timeout then reports it
    // too.
    EXPECT_TRUE(mgr().insertTask(task));
    return waitForEnd(task, limit);
}

DownloadInfo DownloadTest::waitForEnd(const std::shared_ptr<DownloadTask>& task, std::chrono::milliseconds limit)
{
    // Returns the newest recorded signal of this task, scanning backwards, or null if none.
    auto lastOf = [this, &task]() -> const DownloadInfo* {
        for (auto it = statusSignals.rbegin(); it != statusSignals.rend(); ++it) {
            if (it->id == task->id)
                return &*it;
        }
        return nullptr;
    };
    const bool ended = testsupport::waitFor(
        [&] {
            const DownloadInfo* last = lastOf();
            // The last signal must also match the status the manager shows now. If a PAUSE signal
            // is recorded but the task was already started again, the manager shows IDLE and the
            // wait goes on. currentTaskId 0 means the worker is between tasks.
            return mgr().currentTaskId == 0 && last && isFinal(last->status) &&
                   last->status == mgr().toDownloadInfo(task).status;
        },
        limit);
    EXPECT_TRUE(ended) << "the task's run did not end";
    // Delivers queued signals posted after the condition held, so the returned info is the latest.
    QCoreApplication::processEvents();
    const DownloadInfo* last = lastOf();
    // With no signal at all, the result is a default DownloadInfo.
    return last ? *last : DownloadInfo{};
}

bool DownloadTest::waitForSignal(int64_t taskId, const std::function<bool(const DownloadInfo&)>& predicate)
{
    // Any recorded signal counts, not only the newest, so a state the task has already left still
    // satisfies the wait.
    return testsupport::waitFor(
        [&] {
            return std::any_of(statusSignals.begin(), statusSignals.end(),
                               [&](const DownloadInfo& info) { return info.id == taskId && predicate(info); });
        });
}

std::vector<int> DownloadTest::statusesOf(int64_t taskId) const
{
    std::vector<int> statuses;
    for (const auto& info : statusSignals) {
        // Only repeats in a row are collapsed. DOWNLOADING, DOWNLOADING, FINISHED gives
        // DOWNLOADING, FINISHED, while a status that comes back later is listed again.
        if (info.id == taskId && (statuses.empty() || statuses.back() != info.status))
            statuses.push_back(info.status);
    }
    return statuses;
}

std::wstring DownloadTest::wide(const fs::path& path) const
{
    // Converts the path's string to a wide string by UTF-8.
    return helmkit::utf8ToWide(path.string());
}

void DemoDownloadTest::SetUp()
{
    DownloadTest::SetUp();
    // The demo service's folder lies inside the test folder, which exists once the base SetUp has
    // run.
    demo = std::make_unique<DemoService>(dir / "demo", demoArguments);
}

void DemoDownloadTest::TearDown()
{
    // The manager goes first, while the service it may still be fetching from runs.
    DownloadTest::TearDown();
    demo.reset();
}

} // namespace downloadtest
