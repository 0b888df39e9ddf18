// Transfers, resume, verification, unpacking and installation against the local
// demo service.

#include "download_fixture.h"

#include "db/DbUtil.h"
#include "support/isolated_home.h"
#include "support/refusing_port.h"
#include "utils/moduleutil.h"

#include <helmkit/md5.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using downloadtest::DemoDownloadTest;
using downloadtest::DownloadTest;
using downloadtest::shownReason;
using testsupport::readFile;

constexpr const char* kSmallGame = "/files/games/1000002.zip";   // tens of KiB
constexpr const char* kLargeGame = "/files/games/1000058.zip";   // about 4 MiB
constexpr int kLargeGameId = 1000058;

// Hex MD5 of a whole byte string, used as an item's expected digest so a run has a real value to
// check against. The int cast caps the input at INT_MAX bytes.
std::string md5Of(const std::string& bytes)
{
    helmkit::MD5 md5;
    md5.update(bytes.data(), static_cast<int>(bytes.size()));
    md5.finalize();
    return md5.hexdigest();
}

// The first address answers 404, so a finished run shows the task moving on to the second mirror.
// Setting md5 also sends the file through the digest check before FINISHED.
TEST_F(DemoDownloadTest, DownloadsTheFirstMirrorThatAnswersAndStoresTheGame)
{
    // The stored row starts with installed false, so the last check can see the finished download
    // turn it to true.
    db::Game game;
    game.id = 1000002;
    game.name = "demo";
    game.save_menu = gamesDir().string();
    game.installed = false;
    DbUtil::storage()->replace(game);
    // Bytes fetched straight from the service are the reference for both the digest and the saved
    // file. An empty fetch would make both checks empty, hence the ASSERT.
    const std::string expected = demo->fetch(kSmallGame);
    ASSERT_FALSE(expected.empty());

    auto task = gameTask({demo->url("/files/games/absent.zip"), demo->url(kSmallGame)}, "1000002.zip");
    task->items.front()->md5 = md5Of(expected);
    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    // The whole status sequence in order. Any step added to the pipeline, dropped from it or moved
    // within it changes this list.
    EXPECT_EQ(statusesOf(task->id), (std::vector<int>{IDLE, READY, READY_OK, DOWNLOADING, FINISHED}));
    EXPECT_EQ(readFile(gamesDir() / "1000002.zip"), expected);
    // The .cache partial file must not be left beside the finished file.
    EXPECT_FALSE(fs::exists(gamesDir() / "1000002.zip.cache"));
    EXPECT_EQ(end.savePath, wide(gamesDir() / "1000002.zip"));
    // After success only the address that worked stays on the item; the absent mirror is gone from
    // urls.
    ASSERT_EQ(task->items.front()->urls.size(), 1u);
    EXPECT_EQ(helmkit::wideToUtf8(task->items.front()->urls.front().url), demo->url(kSmallGame));
    EXPECT_EQ(finishedGames, std::vector<uint64_t>{1000002});
    db::Game stored;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000002, stored));
    EXPECT_TRUE(stored.installed);
}

// One failing address setup per instance. label becomes the test's name through the generator
// below, so it may hold only letters, digits and underscores.
struct AddressCase {
    const char* label;
    // Below the demo service; a full address when it has a scheme; below a host that
    // refuses every connection when it starts with "refused:".
    std::vector<std::string> paths;
    // With multiPart set, later addresses are checked before any transfer too. The Part cases fail
    // the task on a bad second address even though the first one is fine.
    bool multiPart;
    int failStatus;  // the demo service answers the first path with it (0: as usual)
    // The exact text shownReason must return, compared byte for byte.
    const char* reason;
};

class AddressCheck : public DemoDownloadTest, public ::testing::WithParamInterface<AddressCase> {};

// The reason tells the user what went wrong in words: no answer, an answer with an
// error, an address that is not one.
TEST_P(AddressCheck, FailsBeforeAnyTransferSayingWhyAndKeepsTheAddresses)
{
    const AddressCase& c = GetParam();
    // Declared before the task is built, so the refusing host lives for the whole run.
    const testsupport::RefusingPort refusing;
    const std::string refused = "refused:";
    std::vector<std::string> urls;
    for (const auto& path : c.paths) {
        // rfind at 0 is a prefix test: "refused:/a.zip" becomes refusing.url("/a.zip"). A path
        // holding "://" is used as given; any other path goes below the demo service.
        if (path.rfind(refused, 0) == 0)
            urls.push_back(refusing.url(path.substr(refused.size())));
        else
            urls.push_back(path.find("://") == std::string::npos ? demo->url(path) : path);
    }
    // The failure is keyed by the raw first path, so failStatus only takes effect when that path
    // is a demo-service path, as in ServerFails and ServerForbids.
    if (c.failStatus != 0) {
        ASSERT_TRUE(demo->misbehave({{"fail", {{c.paths.front(), c.failStatus}}}}));
    }
    auto task = gameTask(urls, "1000002.zip");
    task->items.front()->multiPart = c.multiPart;

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FAILED);
    EXPECT_EQ(shownReason(end), c.reason);
    // A failed run keeps every address on the item, unlike the success case, which keeps only the
    // one that worked.
    EXPECT_EQ(task->items.front()->urls.size(), urls.size());
    // No target file: the failure comes before anything is saved.
    EXPECT_FALSE(fs::exists(gamesDir() / "1000002.zip"));
}

// RefusedAndNotAnAddress expects the connection message, not the invalid-address one, when both
// kinds of bad address occur. PartNamedLikeTheParentFolder shows that a part address ending in ..
// fails the folder-containment check, not an address check.
INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressCheck,
    ::testing::Values(
        AddressCase{"NoMirrorAnswers", {"/files/games/absent.zip"}, false, 0, "服务器上找不到要下载的文件（HTTP 404）"},
        AddressCase{"HostRefuses", {"refused:/files/games/1000002.zip"}, false, 0, "无法连接到服务器，请检查网络后重试"},
        AddressCase{"RefusedAndNotAnAddress", {"refused:/a.zip", "ftp://127.0.0.1/a.zip"}, false, 0,
                    "无法连接到服务器，请检查网络后重试"},
        AddressCase{"ServerFails", {kSmallGame}, false, 500, "服务器出错了，请稍后重试（HTTP 500）"},
        AddressCase{"ServerForbids", {kSmallGame}, false, 403, "服务器拒绝了下载（HTTP 403）"},
        AddressCase{"NotAnAddress", {"ftp://127.0.0.1/games/x.zip"}, false, 0, "下载地址无效"},
        AddressCase{"PartOfAnotherScheme", {kSmallGame, "ftp://127.0.0.1/games/x.zip.002"}, true, 0, "下载地址无效"},
        AddressCase{"PartOnAHostThatRefuses", {kSmallGame, "refused:/games/x.zip.002"}, true, 0,
                    "无法连接到服务器，请检查网络后重试"},
        AddressCase{"PartNamedLikeTheParentFolder", {kSmallGame, "/files/games/.."}, true, 0,
                    "无法下载：文件的保存位置不在它的文件夹内"}),
    [](const auto& info) { return std::string(info.param.label); });

// Names from the service (an emulator's, an address's last part) make the target
// path; the whole path must stay inside the item's folder before a byte is written.
TEST_F(DemoDownloadTest, TargetOutsideTheItemFolderFailsBeforeAnyTransfer)
{
    // outside sits beside the games folder under dir, so an escape shows up as any entry appearing
    // in it.
    const fs::path outside = dir / "outside";
    fs::create_directories(outside);
    // Six parent steps joined to the absolute path of outside. With an empty dir, nothing but this
    // name anchors the target.
    const std::wstring fromRoot = L"../../../../../.." + wide(outside / "escaped.zip");
    const struct {
        const char* label;
        std::wstring dir;
        std::wstring fileName;
    } cases[] = {
        {"item without a folder", L"", fromRoot},
        {"name climbing out", wide(gamesDir()), L"../outside/escaped.zip"},
        {"name climbing out through a subfolder", wide(gamesDir()), L"sub/../../outside/escaped.zip"},
    };
    // The cases share outside without clearing it, so a byte written by an earlier case also fails
    // every later check.
    for (const auto& c : cases) {
        auto task = gameTask({demo->url(kSmallGame)}, "1000002.zip");
        task->items.front()->dir = c.dir;
        task->items.front()->fileName = c.fileName;

        const DownloadInfo end = runTask(task);

        EXPECT_EQ(end.status, FAILED) << c.label;
        EXPECT_EQ(shownReason(end), "无法下载：文件的保存位置不在它的文件夹内") << c.label;
        EXPECT_TRUE(fs::is_empty(outside)) << c.label;
    }
}

// A file the download cannot make or write names the path and the system's reason.
TEST_F(DemoDownloadTest, AFileThatCannotBeWrittenIsNamedWithTheReason)
{
    // The partial file's name is the target name plus .cache, as the first test also shows.
    const fs::path partial = gamesDir() / "1000002.zip.cache";
    const struct {
        const char* label;
        std::function<void(DownloadTask&)> prepare;
        std::string reason;
    } cases[] = {
        {"folder cannot be made",
         [&](DownloadTask& task) {
             // A regular file standing where a folder of the path should be makes folder creation
             // fail.
             dir.write("games/blocker", "a file");
             task.items.front()->dir = wide(gamesDir() / "blocker" / "1000002");
         },
         "无法创建文件夹（路径中的一部分是文件而不是文件夹）：" + (gamesDir() / "blocker" / "1000002").string()},
        {"partial file is a folder", [&](DownloadTask&) { fs::create_directories(partial / "inside"); },
         "无法创建下载文件（同一位置有一个同名的文件夹）：" + partial.string()},
        {"disk full", [&](DownloadTask&) { fs::create_symlink("/dev/full", partial); },
         "磁盘空间不足：" + partial.string()},
        {"target name taken by a folder", [&](DownloadTask&) { fs::create_directories(gamesDir() / "1000002.zip" / "x"); },
         "无法保存下载的文件（同一位置有一个同名的文件夹）：" + (gamesDir() / "1000002.zip").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The games folder is wiped and remade for each case so that one case's blocker, link or
        // folder does not reach the next.
        fs::remove_all(gamesDir());
        fs::create_directories(gamesDir());
        auto task = gameTask({demo->url(kSmallGame)}, "1000002.zip");
        c.prepare(*task);

        const DownloadInfo end = runTask(task);

        EXPECT_EQ(end.status, FAILED);
        EXPECT_EQ(shownReason(end), c.reason);
    }
}

struct TlsCase {
    const char* label;
    bool trusted;
    int status;
};

class Tls : public DemoDownloadTest, public ::testing::WithParamInterface<TlsCase> {};

TEST_P(Tls, VerifiesTheServerCertificate)
{
    // An empty PEM file as SSL_CERT_FILE leaves no trusted authority, so the demo's certificate
    // cannot verify. The trusted case points at the demo's own authority file. Both rely on the
    // transfer honouring that variable.
    const std::string authority = GetParam().trusted ? demo->authority.string() : dir.write("empty.pem", "").string();
    // Kept alive across runTask so the variable is set while the transfer runs.
    testsupport::ScopedEnv trust("SSL_CERT_FILE", authority);

    const DownloadInfo end = runTask(gameTask({demo->httpsBase + kSmallGame}, "1000002.zip"));

    EXPECT_EQ(end.status, GetParam().status) << helmkit::wideToUtf8(end.reason);
    // The file exists exactly when the run finishes: a failed handshake must leave no target.
    EXPECT_EQ(fs::exists(gamesDir() / "1000002.zip"), GetParam().status == FINISHED);
    if (GetParam().status == FINISHED) {
        // Compared with == inside EXPECT_TRUE, so a mismatch does not print both archives.
        EXPECT_TRUE(readFile(gamesDir() / "1000002.zip") == demo->fetch(kSmallGame));
    }
}

INSTANTIATE_TEST_SUITE_P(Certificates, Tls,
                         ::testing::Values(TlsCase{"Trusted", true, FINISHED}, TlsCase{"Untrusted", false, FAILED}),
                         [](const auto& info) { return std::string(info.param.label); });

// What the .cache file holds before the run: the real first half, half as many 'x' bytes, the
// whole archive, or the archive with extra bytes after it.
enum class Partial { RealHalf, ForeignHalf, WholeFile, Oversized };
// ForeignHeadRealTail is what appending the server's second half to the 'x' prefix gives, showing
// the kept bytes were never fetched again.
enum class Result { Identical, ForeignHeadRealTail };

struct ResumeCase {
    const char* label;
    Partial partial;
    // Passed to demo->misbehave; an empty object means normal behaviour.
    nlohmann::json mode;
    Result result;
};

class Resume : public DemoDownloadTest, public ::testing::WithParamInterface<ResumeCase> {};

TEST_P(Resume, ContinuesFromThePartialFile)
{
    const ResumeCase& c = GetParam();
    const std::string real = demo->fetch(kLargeGame);
    ASSERT_GT(real.size(), 1000000u);
    // Example: a 4,000,000-byte archive gives half = 2,000,000. A resume from that offset onto the
    // foreign prefix yields 2,000,000 'x' bytes and then real bytes from offset 2,000,000 on.
    const size_t half = real.size() / 2;
    const std::string foreign(half, 'x');
    std::string partial;
    switch (c.partial) {
    case Partial::RealHalf: partial = real.substr(0, half); break;
    case Partial::ForeignHalf: partial = foreign; break;
    case Partial::WholeFile: partial = real; break;
    case Partial::Oversized: partial = real + "trailing bytes"; break;
    }
    dir.write("games/1000058.zip.cache", partial);
    // Set only after real was fetched, so the reference copy is not affected by the misbehaviour.
    demo->misbehave(c.mode);

    const DownloadInfo end = runTask(gameTask({demo->url(kLargeGame)}, "1000058.zip", kLargeGameId));

    ASSERT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    const std::string expected = c.result == Result::Identical ? real : foreign + real.substr(half);
    EXPECT_TRUE(readFile(gamesDir() / "1000058.zip") == expected);
    EXPECT_FALSE(fs::exists(gamesDir() / "1000058.zip.cache"));
}

// ServerIgnoresRange gets the whole file back and expects the real archive, so the foreign prefix
// is dropped rather than kept. OversizedPartialStartsOver: a partial longer than the file cannot
// be a prefix, so the result is again the real file.
INSTANTIATE_TEST_SUITE_P(
    Partials, Resume,
    ::testing::Values(
        ResumeCase{"RealPrefix", Partial::RealHalf, nlohmann::json::object(), Result::Identical},
        // Only a range request keeps bytes the server never sent.
        ResumeCase{"RangeRequestKeepsThePrefix", Partial::ForeignHalf, nlohmann::json::object(),
                   Result::ForeignHeadRealTail},
        ResumeCase{"ServerIgnoresRange", Partial::ForeignHalf, {{"ignore_range", true}}, Result::Identical},
        // A GET would fail halfway: a complete partial file needs none.
        ResumeCase{"CompletePartialNeedsNoRequest", Partial::WholeFile, {{"drop_mid_body", true}},
                   Result::Identical},
        ResumeCase{"OversizedPartialStartsOver", Partial::Oversized, nlohmann::json::object(),
                   Result::Identical}),
    [](const auto& info) { return std::string(info.param.label); });

// The first run fails midway and leaves a partial file. A second run of the same task, against a
// normal service, must finish with the exact archive.
TEST_F(DemoDownloadTest, DroppedConnectionFailsAndResumesToTheSameFile)
{
    const std::string real = demo->fetch(kLargeGame);
    demo->misbehave({{"drop_mid_body", true}});
    auto task = gameTask({demo->url(kLargeGame)}, "1000058.zip", kLargeGameId);

    const DownloadInfo failed = runTask(task);
    ASSERT_EQ(failed.status, FAILED);
    EXPECT_EQ(shownReason(failed), "与服务器的连接中断了，请重试");
    // Strictly between zero and the full size: the partial file survives the failure so a resume
    // can use it.
    const auto kept = fs::file_size(gamesDir() / "1000058.zip.cache");
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, real.size());
    EXPECT_FALSE(fs::exists(gamesDir() / "1000058.zip"));

    // The service is reset before the restart. The task is restarted through the manager by id and
    // awaited on the same task object, so it can use the kept partial file.
    demo->misbehave(nlohmann::json::object());
    mgr().startTask(static_cast<int>(task->id));
    const DownloadInfo resumed = waitForEnd(task);
    ASSERT_EQ(resumed.status, FINISHED) << helmkit::wideToUtf8(resumed.reason);
    EXPECT_TRUE(readFile(gamesDir() / "1000058.zip") == real);
}

// targetAfter says whether the final file must exist once the run ends.
struct Md5Case {
    const char* label;
    bool targetPresent;
    bool digestMatches;
    int status;
    const char* reason;
    bool targetAfter;
};

class Md5 : public DemoDownloadTest, public ::testing::WithParamInterface<Md5Case> {};

TEST_P(Md5, DecidesWhetherTheFileIsKept)
{
    const Md5Case& c = GetParam();
    const std::string real = demo->fetch(kSmallGame);
    if (c.targetPresent)
        dir.write("games/1000002.zip", real);
    // A file already in place is not fetched again: any GET would fail here.
    if (c.targetPresent)
        demo->misbehave({{"drop_mid_body", true}});
    auto task = gameTask({demo->url(kSmallGame)}, "1000002.zip");
    // Thirty-two '0' characters cannot match the real digest, which gives the mismatch case. The
    // match case uses the digest of the reference bytes.
    task->items.front()->md5 = c.digestMatches ? md5Of(real) : std::string(32, '0');

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(shownReason(end), c.reason);
    EXPECT_EQ(fs::exists(gamesDir() / "1000002.zip"), c.targetAfter);
}

// The mismatch case has no file beforehand, so it downloads, fails the digest check and the file
// is removed.
INSTANTIATE_TEST_SUITE_P(
    Digests, Md5,
    ::testing::Values(Md5Case{"FileInPlaceIsKept", true, true, FINISHED, "", true},
                      Md5Case{"MismatchDeletesTheDownload", false, false, FAILED, "文件校验失败", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DemoDownloadTest, SplitArchiveIsFetchedInNameOrderAndUnpacked)
{
    std::vector<std::string> parts;
    // The parts are listed out of order (003, 001, 002), so a correct join shows they were put in
    // name order first.
    for (const char* part : {"/files/games/1000015.zip.003", "/files/games/1000015.zip.001",
                             "/files/games/1000015.zip.002"})
        parts.push_back(demo->url(part));
    auto task = gameTask(parts, "1000015.zip", 1000015);
    task->items.front()->multiPart = true;
    task->items.front()->unzip = true;

    const DownloadInfo end = runTask(task);

    ASSERT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    const auto statuses = statusesOf(task->id);
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), UNZIPING), statuses.end());
    std::vector<std::string> left;
    // After unpacking, no entry in the games folder may contain ".zip". The parts and any joined
    // archive are gone, and only unpacked content remains.
    for (const auto& entry : fs::directory_iterator(gamesDir()))
        left.push_back(entry.path().filename().string());
    ASSERT_FALSE(left.empty());
    for (const auto& name : left)
        EXPECT_EQ(name.find(".zip"), std::string::npos) << name;
    // savePath is the last part in name order, .003, not the last address given.
    EXPECT_EQ(end.savePath, wide(gamesDir() / "1000015.zip.003"));
}

// A name from the service longer than the file system takes (here an archive name
// of 100 three-byte characters) is cut, with room for the partial file's suffix, and
// the download works.
TEST_F(DemoDownloadTest, ANameTooLongForTheFileSystemIsCutAndTheDownloadWorks)
{
    std::string name;
    for (int i = 0; i < 100; ++i)
        name += "\xe6\xa8\xa1";
    auto task = gameTask({demo->url(kSmallGame)}, name + ".zip");

    const DownloadInfo end = runTask(task);

    ASSERT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    std::vector<fs::path> saved;
    for (const auto& entry : fs::directory_iterator(gamesDir()))
        saved.push_back(entry.path());
    ASSERT_EQ(saved.size(), 1u);
    const std::string savedName = saved.front().filename().string();
    EXPECT_EQ(end.savePath, wide(saved.front()));
    // The saved name plus ".cache" fits in 255 bytes, so the partial file could be made too.
    // Example: 255 − 4 − 6 leaves at most 245 bytes for the stem, so 81 whole characters (243
    // bytes) fit.
    EXPECT_LE(savedName.size() + std::string(".cache").size(), 255u) << savedName;
    EXPECT_EQ(savedName.substr(savedName.size() - 4), ".zip");
    const std::string stem = savedName.substr(0, savedName.size() - 4);
    // The kept stem is a leading part of the original name.
    EXPECT_EQ(name.rfind(stem, 0), 0u);
    // Every character takes 3 bytes, so a stem length not divisible by 3 means a character was
    // split.
    EXPECT_EQ(stem.size() % 3, 0u) << "cut inside a character";
    EXPECT_EQ(readFile(saved.front()), demo->fetch(kSmallGame));
}

// The uninstall entry the demo's installer of module 2 leaves.
constexpr const char* kVisualCpp2010 = "Microsoft Visual C\\+\\+ 2010 x86 Redistributable.*";

struct InstallCase {
    const char* label;
    // inRegistry decides whether findModule returns the module at all; regName is the entry name
    // the install check looks for.
    bool inRegistry;
    const char* regName;
    bool prefixFromHome;  // WINEPREFIX not set: the prefix is ~/.wine
    int status;
    const char* reason;   // "<prefix>" stands for the Wine prefix's folder
};

class ModuleInstall : public DemoDownloadTest, public ::testing::WithParamInterface<InstallCase> {
protected:
    // HOME points into the test folder, so a default prefix lands in dir/home/.wine. With
    // prefixFromHome, WINEPREFIX is unset (nullopt); otherwise it names dir/wine, which is created
    // here.
    void SetUp() override
    {
        DemoDownloadTest::SetUp();
        home = std::make_unique<testsupport::ScopedEnv>("HOME", (dir / "home").string());
        if (GetParam().prefixFromHome) {
            prefix = dir / "home/.wine";
            wine = std::make_unique<testsupport::ScopedEnv>("WINEPREFIX", std::nullopt);
        } else {
            prefix = dir / "wine";
            fs::create_directories(prefix);
            wine = std::make_unique<testsupport::ScopedEnv>("WINEPREFIX", prefix.string());
        }
    }

    // 8 is the length of "<prefix>", so only the first placeholder is replaced with the full
    // prefix path chosen in SetUp.
    std::string expectedReason() const
    {
        std::string reason = GetParam().reason;
        if (const auto at = reason.find("<prefix>"); at != std::string::npos)
            reason.replace(at, 8, prefix.string());
        return reason;
    }

    fs::path prefix;
    // Held through unique_ptr so SetUp can choose the values; they stay in effect for the whole
    // test.
    std::unique_ptr<testsupport::ScopedEnv> home;
    std::unique_ptr<testsupport::ScopedEnv> wine;
};

TEST_P(ModuleInstall, RunsTheDownloadedInstaller)
{
    const InstallCase& c = GetParam();
    apifox::Module module;
    module.id = 2;
    module.name = "Visual C++ 2010";
    module.exe_name = "vcredist2010-standin.sh";
    module.params = std::vector<std::string>{"/q"};
    module.reg_name = c.regName;
    module.url = demo->url("/files/modules/module-2.zip");
    // Returns the module only for id 2, and only when the case says the service lists it.
    hooks.findModule = [&](int64_t id) { return c.inRegistry && id == 2 ? std::optional(module) : std::nullopt; };
    hooks.installModule = &ModuleUtil::installModule;

    auto task = mgr().createModuleTask(module);
    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, c.status);
    EXPECT_EQ(shownReason(end), expectedReason());
    EXPECT_EQ(end.itemType, MODULE);
    // The downloaded module archive is gone from dir/tmp afterwards, whether the install worked or
    // failed.
    EXPECT_FALSE(fs::exists(dir / "tmp/module-2.zip"));
    const bool ran = fs::exists(dir / "tmp/standin-installs.log");
    EXPECT_EQ(ran, c.inRegistry);
    if (c.inRegistry) {
        const auto statuses = statusesOf(task->id);
        EXPECT_NE(std::find(statuses.begin(), statuses.end(), INSTALLING), statuses.end());
    }
}

TEST_F(DemoDownloadTest, ModulesOfOneTaskInstallOneAfterAnother)
{
    std::vector<int64_t> installed;
    hooks.findModule = [](int64_t id) {
        apifox::Module module;
        module.id = id;
        return std::optional(module);
    };
    // Records ids instead of installing, so the test checks the order without running anything.
    hooks.installModule = [&installed](apifox::Module& module, const std::wstring&, ModuleInstallFailure*) {
        installed.push_back(module.id);
        return true;
    };
    auto task = std::make_shared<DownloadTask>();
    // The id comes from the manager's counter so this hand-built task does not clash with other
    // ids.
    task->id = ++mgr().taskIdCounter;
    task->name = L"modules";
    for (int id : {2, 3}) {
        apifox::Module module;
        module.id = id;
        module.url = demo->url("/files/modules/module-" + std::to_string(id) + ".zip");
        task->items.push_back(mgr().createModuleItem(module));
    }

    const DownloadInfo end = runTask(task);

    EXPECT_EQ(end.status, FINISHED) << helmkit::wideToUtf8(end.reason);
    EXPECT_EQ(installed, (std::vector<int64_t>{2, 3}));
    // The finished row names its task again, not the last file fetched.
    EXPECT_EQ(helmkit::wideToUtf8(end.title), "modules");
}

// A module task stored by an earlier run whose module the service no longer lists:
// resumed, it fails saying so with nothing downloaded, and still tells which module
// its row is.
TEST_F(DownloadTest, ARestoredModuleTheServiceNoLongerListsFailsInWordsAndKeepsItsRow)
{
    // No module is ever found, as if the service no longer lists any.
    hooks.findModule = [](int64_t) { return std::optional<apifox::Module>(); };
    db::DownloadTask row;
    row.id = 41;
    row.name = L"DirectX 9.0c";
    row.status = PAUSE;
    row.item_type = MODULE;
    // Read back as dbId 9 on the finished row, next to the name and file name kept from the
    // record.
    row.tid = 9;
    row.file_name = L"module-9.zip";
    const auto task = mgr().createTaskFromRecord(row);
    // The task must be in the manager before startTask(41) can find it by the row's id.
    ASSERT_TRUE(mgr().appendTasks({task}));

    mgr().startTask(41);
    const DownloadInfo end = waitForEnd(task);

    EXPECT_EQ(end.status, FAILED);
    EXPECT_EQ(shownReason(end), "组件【DirectX 9.0c】已不在服务提供的组件列表中，无法下载");
    EXPECT_EQ(end.name, L"DirectX 9.0c");
    EXPECT_EQ(end.itemType, MODULE);
    EXPECT_EQ(end.dbId, 9);
    EXPECT_EQ(end.fileName, L"module-9.zip");
}

// InstallerLeavesNothing uses a name no install creates, so the installer runs but the check after
// it fails. NotInRegistry gets nothing from findModule, so no installer runs.
INSTANTIATE_TEST_SUITE_P(
    Installers, ModuleInstall,
    ::testing::Values(
        InstallCase{"Installed", true, kVisualCpp2010, false, FINISHED, ""},
        InstallCase{"InstalledIntoThePrefixOfTheHomeFolder", true, kVisualCpp2010, true, FINISHED, ""},
        InstallCase{"InstallerLeavesNothing", true, "Never Installed Runtime", false, FAILED,
                    "组件【Visual C++ 2010】的安装程序已结束，但 Wine 前缀 <prefix> 中没有该组件"},
        InstallCase{"NotInRegistry", false, "", false, FAILED,
                    "组件【Visual C++ 2010】已不在服务提供的组件列表中，无法安装"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
