// A running transfer or unpacking paused, resumed, removed or cut short by
// shutdown, and answers the demo service never gives, against a slow loopback
// server.

#include "download_fixture.h"

#include "db/DbUtil.h"
#include "support/raw_zip.h"
#include "support/wait.h"
#include "utils/ZipUtil.h"

#include <helmkit/strings.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <limits>
#include <random>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using downloadtest::DownloadTest;
using downloadtest::shownReason;
using downloadtest::SlowServer;
using testsupport::readFile;

std::string patternBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7919 + i / 251) & 0xFF);
    return bytes;
}

// 1 MiB in 16 KiB slices 50 ms apart: a transfer of about three seconds.
SlowServer::Behaviour slowFile()
{
    return {patternBytes(1 << 20)};
}

class RunningTransfer : public DownloadTest {
protected:
    // Inserts a task for the slow file and waits until bytes arrive.
    std::shared_ptr<DownloadTask> startSlowTask(SlowServer& server)
    {
        auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
        task->status = IDLE;
        EXPECT_TRUE(mgr().insertTask(task));
        EXPECT_TRUE(waitForSignal(task->id, [](const DownloadInfo& info) {
            return info.status == DOWNLOADING && info.downloadedSize > 0;
        }));
        return task;
    }

    fs::path partial() const { return gamesDir() / "1000002.zip.cache"; }
    fs::path target() const { return gamesDir() / "1000002.zip"; }
};

TEST_F(RunningTransfer, PauseKeepsThePartialFileAndResumeCompletesIt)
{
    SlowServer server(slowFile());
    auto task = startSlowTask(server);

    mgr().pauseTask(static_cast<int>(task->id));
    EXPECT_EQ(waitForEnd(task).status, PAUSE);
    const auto kept = fs::file_size(partial());
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 1u << 20);
    EXPECT_FALSE(fs::exists(target()));

    mgr().startTask(static_cast<int>(task->id));
    ASSERT_EQ(waitForEnd(task).status, FINISHED);
    EXPECT_TRUE(readFile(target()) == slowFile().body);
    EXPECT_EQ(server.ranges().back(), "bytes=" + std::to_string(kept) + "-");
}

TEST_F(RunningTransfer, RemoveErasesTheTaskAndItsPartialFileOnceTheTransferStops)
{
    SlowServer server(slowFile());
    auto task = startSlowTask(server);

    mgr().removeTask(static_cast<int>(task->id));
    EXPECT_EQ(statusSignals.back().status, REMOVED);
    ASSERT_TRUE(testsupport::waitFor([&] { return !removedSignals.empty(); }));
    EXPECT_EQ(removedSignals.front().id, task->id);
    EXPECT_FALSE(mgr().findTaskByItemId(1000002));
    EXPECT_FALSE(fs::exists(partial()));
    EXPECT_FALSE(fs::exists(target()));
}

TEST_F(RunningTransfer, ShutdownIsPromptAndKeepsThePartialFile)
{
    SlowServer::Behaviour stalled = slowFile();
    stalled.sliceDelayMs = 5000;  // far longer than a shutdown may take
    SlowServer server(stalled);
    auto task = startSlowTask(server);

    const auto start = std::chrono::steady_clock::now();
    destroyManager();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_GT(fs::file_size(partial()), 0u);
    EXPECT_FALSE(fs::exists(target()));
}

// The program ends while the worker checks a task's addresses with a service that
// keeps the check waiting: the check ends at once, and proves nothing about the
// addresses. The task records no failure and keeps its addresses: it stays as it
// was, for the next run to resume, as a transfer cut off by the end does.
struct CheckCase {
    const char* name;
    bool multiPart;  // a split archive's volumes are sized one by one; one file's mirrors are tried first
};

void PrintTo(const CheckCase& c, std::ostream* out)
{
    *out << c.name;
}

class ShutdownDuringTheCheck : public DownloadTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ShutdownDuringTheCheck, IsPromptAndLeavesTheTaskToResume)
{
    SlowServer::Behaviour waiting = slowFile();
    waiting.headDelayMs = 60000;
    SlowServer server(waiting);
    auto task = gameTask({server.url("1000002.zip.001"), server.url("1000002.zip.002")}, "1000002.zip");
    task->items.front()->multiPart = GetParam().multiPart;
    task->status = IDLE;
    ASSERT_TRUE(mgr().insertTask(task));
    ASSERT_TRUE(testsupport::waitFor([&] { return server.headRequests() == 1; }));

    const auto start = std::chrono::steady_clock::now();
    destroyManager();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the shutdown waited for the check";
    EXPECT_EQ(task->status, READY);
    EXPECT_EQ(helmkit::wideToUtf8(task->reason), "");
    EXPECT_EQ(task->items.front()->urls.size(), 2u);
    EXPECT_EQ(server.headRequests(), 1);
}

INSTANTIATE_TEST_SUITE_P(Checks, ShutdownDuringTheCheck,
                         ::testing::Values(CheckCase{"Mirrors", false}, CheckCase{"Volumes", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The program ends while a game unpacks: the unpacking stops at once rather than
// running to its end unseen, nothing unpacked is left, and the archive stays for the
// next run.
TEST_F(DownloadTest, ShutdownDuringTheUnpackKeepsOnlyTheArchive)
{
    std::mt19937_64 engine(5);
    std::string disc(8u << 20, '\0');
    for (char& byte : disc)
        byte = static_cast<char>(engine());
    SlowServer::Behaviour behaviour;
    // Bytes that do not compress take seconds to unpack from bzip2.
    behaviour.body = makeRawZip({{"1000002.cue", "cue"}, {"1000002.bin", disc, 0100644, true, false, true}});
    behaviour.sliceDelayMs = 0;
    behaviour.sliceBytes = 1 << 20;
    SlowServer server(behaviour);
    auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
    task->items.front()->unzip = true;
    task->status = IDLE;
    ASSERT_TRUE(mgr().insertTask(task));
    ASSERT_TRUE(waitForSignal(task->id, [](const DownloadInfo& info) { return info.status == UNZIPING; }));

    destroyManager();

    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(gamesDir()))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"1000002.zip"});
}

struct AnswerCase {
    const char* label;
    int getStatus;
    bool wrongRange;
    const char* reason;
};

class UnusableAnswer : public DownloadTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(UnusableAnswer, FailsAndLeavesThePartialFileAsItWas)
{
    const AnswerCase& c = GetParam();
    SlowServer::Behaviour behaviour = slowFile();
    behaviour.sliceDelayMs = 0;
    behaviour.sliceBytes = 1 << 20;
    behaviour.getStatus = c.getStatus;
    behaviour.wrongRange = c.wrongRange;
    SlowServer server(behaviour);
    const std::string head = behaviour.body.substr(0, 4096);
    dir.write("games/1000002.zip.cache", head);

    const DownloadInfo end = runTask(gameTask({server.url("1000002.zip")}, "1000002.zip"));

    EXPECT_EQ(end.status, FAILED);
    EXPECT_EQ(shownReason(end), c.reason);
    EXPECT_EQ(server.ranges(), std::vector<std::string>{"bytes=4096-"});
    EXPECT_EQ(readFile(gamesDir() / "1000002.zip.cache"), head);
    EXPECT_FALSE(fs::exists(gamesDir() / "1000002.zip"));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UnusableAnswer,
    ::testing::Values(AnswerCase{"NotFound", 404, false, "服务器上找不到要下载的文件（HTTP 404）"},
                      AnswerCase{"RangeStartsElsewhere", 0, true, "文件大小不符"}),
    [](const auto& info) { return std::string(info.param.label); });

// Sizes that the service reports as large as the HEAD answer can carry: a size that
// does not fit is refused in words before any transfer; sizes that fit each but not
// their sum add up to the largest size, never to a negative one.
struct HugeSizeCase {
    const char* label;
    size_t reported;
    int items;
    const char* reason;
    int64_t shownTotal;
};

class HugeSize : public DownloadTest, public ::testing::WithParamInterface<HugeSizeCase> {};

TEST_P(HugeSize, IsRefusedOrAddsUpToTheLargestSize)
{
    const HugeSizeCase& c = GetParam();
    SlowServer::Behaviour behaviour = slowFile();
    behaviour.headLength = c.reported;
    behaviour.sliceDelayMs = 0;
    SlowServer server(behaviour);
    auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
    for (int i = 1; i < c.items; ++i) {
        auto item = std::make_shared<tagDownloadTaskItem>(*task->items.front());
        item->id = item->dbId = 1000002 + i;
        item->fileName = std::to_wstring(item->id) + L".zip";
        task->items.push_back(item);
    }

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FAILED);
    EXPECT_EQ(shownReason(end), c.reason);
    EXPECT_EQ(end.totalSize, c.shownTotal);
    for (const auto& info : statusSignals)
        EXPECT_GE(info.totalSize, 0) << taskStatusName(info.status);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, HugeSize,
    ::testing::Values(HugeSizeCase{"TwentyDigits", std::numeric_limits<size_t>::max(), 1,
                                   "服务器给出的文件大小超出了可以下载的范围", 0},
                      HugeSizeCase{"LargestEachOfTwo", size_t(std::numeric_limits<int64_t>::max()), 2, "文件大小不符",
                                   std::numeric_limits<int64_t>::max()}),
    [](const auto& info) { return std::string(info.param.label); });

// Files of this process grow no further than kSizeLimit once limitFileSize() ran.
class FileSizeLimit : public DownloadTest {
protected:
    static constexpr rlim_t kSizeLimit = 256 * 1024;

    void TearDown() override
    {
        if (limited_) {
            setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, SIG_DFL);
        }
        DownloadTest::TearDown();
    }

    // Files of this process grow no further than the limit (the signal that would
    // end the process is ignored, so the write fails instead).
    void limitFileSize()
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = kSizeLimit;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        limited_ = true;
    }

private:
    rlimit saved_{};
    bool limited_ = false;
};

// A partial file that cannot take more bytes: a full disk (the null device that is
// always full), or a file-size limit reached halfway. The run fails with the cause in
// words, and its last report counts the bytes the partial file really holds.
struct WriteFailureCase {
    const char* label;
    bool diskFull;           // the partial file is the full device; else a size limit
    uint64_t written;        // what the partial file holds afterwards
    const char* reason;      // before the partial file's path
};

class WriteFailure : public FileSizeLimit, public ::testing::WithParamInterface<WriteFailureCase> {};

TEST_P(WriteFailure, SaysWhyAndShowsWhatWasWritten)
{
    const WriteFailureCase& c = GetParam();
    SlowServer::Behaviour behaviour = slowFile();
    behaviour.sliceDelayMs = 0;
    SlowServer server(behaviour);
    const fs::path partial = gamesDir() / "1000002.zip.cache";
    fs::create_directories(gamesDir());
    if (c.diskFull)
        fs::create_symlink("/dev/full", partial);
    auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
    if (!c.diskFull)
        limitFileSize();

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FAILED);
    EXPECT_EQ(shownReason(end), c.reason + partial.string());
    EXPECT_EQ(static_cast<uint64_t>(end.downloadedSize + end.cachedSize), c.written);
    EXPECT_EQ(end.totalSize, 1 << 20);
    EXPECT_FALSE(fs::exists(gamesDir() / "1000002.zip"));
    if (!c.diskFull) {
        EXPECT_EQ(fs::file_size(partial), c.written);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Causes, WriteFailure,
    ::testing::Values(WriteFailureCase{"DiskFull", true, 0, "磁盘空间不足："},
                      WriteFailureCase{"FileSizeLimit", false, 256 * 1024, "文件超过了系统允许的大小："}),
    [](const auto& info) { return std::string(info.param.label); });

// A game that cannot be written while it unpacks: a full disk (as the unpacking
// reports it), or files larger than the process may write. The run fails with the
// cause in the transfer's words, and no file of the game is left, whole or in part;
// the archive stays for a retry.
struct UnpackWriteCase {
    const char* label;
    bool diskFull;  // else the real unpacking meets a size limit
    const char* reason; // before the path of the file being unpacked
};

class UnpackWriteFailure : public FileSizeLimit, public ::testing::WithParamInterface<UnpackWriteCase> {};

TEST_P(UnpackWriteFailure, SaysWhyAndLeavesOnlyTheArchive)
{
    const UnpackWriteCase& c = GetParam();
    dir.write("packed/1000002.nes", std::string(1 << 20, 'N'));
    ASSERT_TRUE(ZipUtil::compress({wide(dir / "packed/1000002.nes")}, wide(dir / "packed/1000002.zip")));
    SlowServer::Behaviour behaviour;
    behaviour.body = readFile(dir / "packed/1000002.zip");
    behaviour.sliceDelayMs = 0;
    ASSERT_LT(behaviour.body.size(), kSizeLimit);
    SlowServer server(behaviour);
    if (c.diskFull) {
        hooks.extract = [](auto&&...) {
            ZipUtil::Extraction full;
            full.writeError = ENOSPC;
            full.entry = "1000002.nes";
            return full;
        };
    }
    auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
    task->items.front()->unzip = true;
    if (!c.diskFull)
        limitFileSize();

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FAILED);
    EXPECT_EQ(shownReason(end), c.reason + (gamesDir() / "1000002.nes").string());
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(gamesDir()))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, std::vector<std::string>{"1000002.zip"});
    EXPECT_TRUE(finishedGames.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, UnpackWriteFailure,
    ::testing::Values(UnpackWriteCase{"DiskFull", true, "磁盘空间不足："},
                      UnpackWriteCase{"FileSizeLimit", false, "文件超过了系统允许的大小："}),
    [](const auto& info) { return std::string(info.param.label); });

// The user removes a game while it unpacks: the unpacking stops, nothing of the game
// stays (neither what was unpacked nor its archive) and the library never records
// it as installed, also when the removal comes as the unpacked files take their
// names.
struct UnpackRemovalCase {
    const char* label;
    bool beforeTheUnpackEnds;  // else once every file has been unpacked
};

class UnpackRemoval : public DownloadTest, public ::testing::WithParamInterface<UnpackRemovalCase> {};

TEST_P(UnpackRemoval, LeavesNothingOfTheGame)
{
    db::Game game;
    game.id = 1000002;
    game.name = "game";
    game.type = 1;
    game.installed = false;
    game.save_menu = gamesDir().string();
    DbUtil::storage()->replace(game);
    SlowServer::Behaviour behaviour;
    behaviour.body = makeRawZip({{"1000002.nes", "rom"}, {"disc/track.bin", patternBytes(64 * 1024)}});
    behaviour.sliceDelayMs = 0;
    SlowServer server(behaviour);
    const bool removalFirst = GetParam().beforeTheUnpackEnds;
    hooks.extract = [this, removalFirst](const std::wstring& archive, const std::wstring& folder,
                                         auto&&... keepGoing) {
        const auto removed = [this] {
            return testsupport::waitFor([this] {
                const auto running = mgr().taskInfo(mgr().currentTaskId);
                return running && running->status == REMOVED;
            });
        };
        if (removalFirst)
            removed();
        auto unpacked = ZipUtil::extract(archive, folder, keepGoing...);
        if (!removalFirst)
            removed();
        return unpacked;
    };
    auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
    task->items.front()->unzip = true;
    task->status = IDLE;
    ASSERT_TRUE(mgr().insertTask(task));
    ASSERT_TRUE(waitForSignal(task->id, [](const DownloadInfo& info) { return info.status == UNZIPING; }));

    mgr().removeTask(static_cast<int>(task->id));

    ASSERT_TRUE(testsupport::waitFor([&] { return !removedSignals.empty(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(mgr().findTaskByItemId(1000002));
    EXPECT_TRUE(finishedGames.empty());
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000002, game));
    EXPECT_FALSE(game.installed);
    EXPECT_TRUE(fs::is_empty(gamesDir())) << "left: " << fs::directory_iterator(gamesDir())->path();
}

INSTANTIATE_TEST_SUITE_P(Moments, UnpackRemoval,
                         ::testing::Values(UnpackRemovalCase{"BeforeTheUnpackEnds", true},
                                           UnpackRemovalCase{"AsTheFilesTakeTheirNames", false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A game whose archive holds a file of the archive's own name (an arcade ROM set is
// a zip named like the game): that file takes the archive's place and stays.
TEST_F(DownloadTest, AnEntryNamedLikeTheArchiveStays)
{
    SlowServer::Behaviour behaviour;
    behaviour.body = makeRawZip({{"game.iso", "disc"}, {"1000002.zip", "rom set"}});
    behaviour.sliceDelayMs = 0;
    SlowServer server(behaviour);
    auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
    task->items.front()->unzip = true;

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    EXPECT_EQ(readFile(gamesDir() / "game.iso"), "disc");
    EXPECT_EQ(readFile(gamesDir() / "1000002.zip"), "rom set");
}

TEST_F(DownloadTest, HostileArchiveFailsTheUnpackWithoutEscaping)
{
    SlowServer::Behaviour behaviour;
    behaviour.body = makeRawZip({{"rom.bin", "rom"}, {"../escaped.txt", "outside"}});
    behaviour.sliceDelayMs = 0;
    SlowServer server(behaviour);
    auto task = gameTask({server.url("1000002.zip")}, "1000002.zip");
    task->items.front()->unzip = true;

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FAILED);
    EXPECT_EQ(shownReason(end), "解压缩失败：压缩包中的“../escaped.txt”不是可以安全解压的普通文件");
    EXPECT_FALSE(fs::exists(dir / "escaped.txt"));
    EXPECT_TRUE(fs::exists(gamesDir() / "1000002.zip"));
    EXPECT_TRUE(finishedGames.empty());
}

} // namespace
