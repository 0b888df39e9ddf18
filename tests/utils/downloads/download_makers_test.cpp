// Items and tasks made from the download answer, library rows, modules and stored
// rows, with the dependencies a new task gets.

#include "download_fixture.h"

#include "db/DbUtil.h"
#include "utils/OvUtil.h"
#include "utils/moduleutil.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

namespace {

using downloadtest::DownloadTest;

// A set, so that order and repeated addresses do not matter to the comparison.
std::set<std::string> addressesOf(const tagDownloadTaskItem& item)
{
    std::set<std::string> urls;
    for (const auto& url : item.urls)
        urls.insert(helmkit::wideToUtf8(url.url));
    return urls;
}

struct FillCase {
    const char* label;
    apifox::DownloadUrl answer;
    bool result;
    bool multiPart;
    bool unzip;
    std::set<std::string> urls;
};

// Fills the answer's fields in order. The fallback list, its address and the volume address
// default to empty.
apifox::DownloadUrl answer(std::string volume, std::optional<std::vector<std::string>> filelist,
                           std::optional<std::string> fileurl, std::vector<std::string> filelist2 = {},
                           std::string fileurl2 = {}, std::optional<std::string> volumeurl = {})
{
    apifox::DownloadUrl a;
    a.volume = std::move(volume);
    a.filelist = std::move(filelist);
    a.fileurl = std::move(fileurl);
    a.filelist2 = std::move(filelist2);
    a.fileurl2 = std::move(fileurl2);
    a.volumeurl = std::move(volumeurl);
    return a;
}

class FillItemUrls : public DownloadTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillItemUrls, TakesTheAddressesOfTheAnswer)
{
    const FillCase& c = GetParam();
    auto item = std::make_shared<tagDownloadTaskItem>();
    // unzip starts true and an old address is present, so each case shows whether unzip is cleared
    // and whether the old address is replaced.
    item->unzip = true;
    item->urls.push_back({L"http://old/address"});

    EXPECT_EQ(mgr().fillItemUrls(item, c.answer), c.result);
    EXPECT_EQ(item->multiPart, c.multiPart);
    EXPECT_EQ(item->unzip, c.unzip);
    EXPECT_EQ(addressesOf(*item), c.urls);
}

// Volume "0" takes filelist. A volume of 2 makes a multi-part item from volumeurl entries with
// exactly one bar, keeping the text before it, so p3 and p4 drop out. " +3 parts" reads as 3, as
// std::stoi would read it, while "many" reads as no parts. An empty filelist falls back to
// filelist2 and fileurl2 without the empty entry and clears unzip. A list holding one empty text
// is not empty: no fallback, no address, result false.
INSTANTIATE_TEST_SUITE_P(
    Answers, FillItemUrls,
    ::testing::Values(
        FillCase{"SingleFileWithMirrors", answer("0", {{"http://m/a", "http://m/b"}}, "http://m/a"), true, false,
                 true, {"http://m/a", "http://m/b"}},
        FillCase{"PartsWithExactlyOneBar",
                 answer("2", {}, {}, {}, {}, "http://m/p1|one,http://m/p2|two,http://m/p3,http://m/p4|x|y"), true,
                 true, true, {"http://m/p1", "http://m/p2"}},
        FillCase{"VolumeReadLikeStoi", answer(" +3 parts", {}, {}, {}, {}, "http://m/p1|one"), true, true, true,
                 {"http://m/p1"}},
        FillCase{"VolumeThatIsNoNumber", answer("many", {}, "http://m/a"), true, false, true, {"http://m/a"}},
        FillCase{"FallbackListClearsUnzip",
                 answer("0", std::vector<std::string>{}, {}, {"http://m/x", "http://m/x", ""}, "http://m/y"), true,
                 false, false, {"http://m/x", "http://m/y"}},
        FillCase{"EmptyTextCountsAsAnEntry", answer("0", {{""}}, {}, {"http://m/x"}, "http://m/y"), false, false,
                 true, {}}),
    [](const auto& info) { return std::string(info.param.label); });

// A digest that is no MD5 could never match the file: it is not taken, so that the
// file is not refused (and fetched whole again) at every retry.
TEST_F(DownloadTest, FillItemUrlsTakesTheDigestWhenItIsAnMd5)
{
    // Only 32 hex digits in either case are taken. Shorter text, a prefix, a non-hex letter or a
    // leading space all give an empty digest.
    const struct {
        const char* given;
        const char* taken;
    } digests[] = {
        {"0123456789abcdef0123456789abcdef", "0123456789abcdef0123456789abcdef"},
        {"0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF"},
        {"", ""},
        {"0123456789abcdef", ""},
        {"crc32:1c291ca3", ""},
        {"0123456789abcdef0123456789abcdeg", ""},
        {" 0123456789abcdef0123456789abcdef", ""},
    };
    for (const auto& digest : digests) {
        SCOPED_TRACE(digest.given);
        auto item = std::make_shared<tagDownloadTaskItem>();
        // Starting from a stale value shows that a refused digest clears the field rather than
        // keeping the old one.
        item->md5 = "stale";
        apifox::DownloadUrl a = answer("0", {}, "http://m/a");
        a.filemd5 = digest.given;
        ASSERT_TRUE(mgr().fillItemUrls(item, a));
        EXPECT_EQ(item->md5, digest.taken);
    }
}

struct ModuleCase {
    const char* url;
    const char* fileName;
    bool unzip;
};

class ModuleItem : public DownloadTest, public ::testing::WithParamInterface<ModuleCase> {};

TEST_P(ModuleItem, UnpacksOnlyZipArchives)
{
    apifox::Module module;
    module.id = 3;
    module.url = GetParam().url;
    const auto item = mgr().createModuleItem(module);
    // Module 3 gets item id 10003 by the module rule, while dbId keeps 3.
    EXPECT_EQ(item->id, 10003);
    EXPECT_EQ(item->dbId, 3);
    EXPECT_EQ(helmkit::wideToUtf8(item->fileName), GetParam().fileName);
    EXPECT_EQ(item->unzip, GetParam().unzip);
    EXPECT_EQ(item->dir, hooks.tmpDir);
}

// Only a lowercase .zip suffix is unpacked: SETUP.ZIP keeps its name and is not.
INSTANTIATE_TEST_SUITE_P(Suffixes, ModuleItem,
                         ::testing::Values(ModuleCase{"http://m/files/setup.zip", "setup.zip", true},
                                           ModuleCase{"http://m/files/SETUP.ZIP", "SETUP.ZIP", false},
                                           ModuleCase{"http://m/files/setup.exe", "setup.exe", false}));

// Emulators of this platform get item ids of 1125, as in the tests above.
constexpr int kPlatform = 125;

// The platform's emulator row.
db::Emulator fceux()
{
    db::Emulator emulator;
    emulator.id = 7;
    emulator.emu_type = kPlatform;
    emulator.name = "fceux";
    return emulator;
}

struct DependencyCase {
    const char* label;
    int platform;
    bool emulatorRow;
    bool installed;
    bool missingModulesThrow;
    std::vector<int> itemIds;
};

class Dependencies : public DownloadTest, public ::testing::WithParamInterface<DependencyCase> {};

TEST_P(Dependencies, AreAppendedOnInsertion)
{
    const DependencyCase& c = GetParam();
    db::Game game;
    game.id = 1000002;
    game.emu_type = c.platform;
    DbUtil::storage()->replace(game);
    // Fills the emulator row only when the case has one, and reports the case's installed flag.
    hooks.emulatorInstalled = [&c](int platform, db::Emulator& row) {
        if (c.emulatorRow) {
            row.id = 7;
            row.emu_type = platform;
            row.name = "fceux";
        }
        return c.installed;
    };
    std::optional<std::thread::id> checkThread;
    hooks.missingModules = [&c, &checkThread](int platform, std::vector<apifox::Module>& out) {
        // Records the thread the check runs on, so the test can tell it from the inserting thread.
        checkThread = std::this_thread::get_id();
        if (c.missingModulesThrow)
            throw std::runtime_error("unreadable dependency list");
        EXPECT_EQ(platform, kPlatform);
        apifox::Module module;
        module.id = 2;
        module.url = "http://m/files/module-2.zip";
        out.push_back(module);
        return true;
    };
    auto task = gameTask({"http://m/files/1000002.zip"}, "1000002.zip");
    task->status = PAUSE;

    ASSERT_TRUE(mgr().insertTask(task));
    // The module check runs after insertion returns, so the items are read only once it has
    // finished.
    ASSERT_TRUE(testsupport::waitFor([&] { return mgr().modulesChecked(task->id); }));

    // The module check reads the registry, which may wait for Wine: never on the
    // thread that inserts.
    if (checkThread)
        EXPECT_NE(*checkThread, std::this_thread::get_id());
    // The game's item comes first, then the emulator's, then the modules'.
    std::vector<int> ids;
    for (const auto& item : task->items)
        ids.push_back(item->id);
    EXPECT_EQ(ids, c.itemIds);
}

// A missing emulator adds item 1125 and the module 10002. An installed one adds only the module.
// Platform 138, or no emulator row, adds nothing. A throwing module check still keeps the emulator
// but adds no module.
INSTANTIATE_TEST_SUITE_P(
    Games, Dependencies,
    ::testing::Values(DependencyCase{"EmulatorMissing", kPlatform, true, false, false, {1000002, 1125, 10002}},
                      DependencyCase{"InstalledEmulatorLacksModule", kPlatform, true, true, false, {1000002, 10002}},
                      DependencyCase{"PcGame", 138, true, false, false, {1000002}},
                      DependencyCase{"NoEmulatorRow", kPlatform, false, false, false, {1000002}},
                      DependencyCase{"UnreadableDependencies", kPlatform, true, false, true, {1000002, 1125}}),
    [](const auto& info) { return std::string(info.param.label); });

// An emulator and a module that an earlier task of this run installed, and that
// were removed since: the next task that finds them missing fetches them again.
TEST_F(DownloadTest, MissingItemsThatAnEarlierTaskFinishedAreFetchedAgain)
{
    db::Game game;
    game.id = 1000002;
    game.emu_type = kPlatform;
    DbUtil::storage()->replace(game);
    db::Emulator emulator = fceux();
    hooks.emulatorInstalled = [&emulator](int, db::Emulator& row) {
        row = emulator;
        return false;
    };
    hooks.missingModules = [](int, std::vector<apifox::Module>& out) {
        apifox::Module module;
        module.id = 2;
        module.url = "http://m/files/module-2.zip";
        out.push_back(module);
        return true;
    };
    // The emulator task gets the emulator's item and, after the module check, the module's, hence
    // the two items checked below.
    auto earlier = mgr().createEmuTask(emulator);
    earlier->status = FINISHED;
    ASSERT_TRUE(mgr().insertTask(earlier));
    ASSERT_TRUE(testsupport::waitFor([&] { return mgr().modulesChecked(earlier->id); }));
    ASSERT_EQ(earlier->items.size(), 2u);
    for (const auto& item : earlier->items)
        item->finished = true;

    auto task = gameTask({"http://m/files/1000002.zip"}, "1000002.zip");
    task->status = PAUSE;
    ASSERT_TRUE(mgr().insertTask(task));
    ASSERT_TRUE(testsupport::waitFor([&] { return mgr().modulesChecked(task->id); }));

    ASSERT_EQ(task->items.size(), 3u);
    for (size_t i = 1; i < task->items.size(); ++i) {
        SCOPED_TRACE(task->items[i]->id);
        // The game task holds the very item objects of the earlier task, in the same order after
        // its own game item, and each comes back unfinished.
        EXPECT_EQ(task->items[i], earlier->items[i - 1]);
        EXPECT_FALSE(task->items[i]->finished);
    }
}

TEST_F(DownloadTest, EmulatorItemIsSharedWithTheTaskThatHasIt)
{
    db::Emulator emulator = fceux();
    emulator.download_url = "http://m/files/emulators/7.zip";
    auto first = mgr().createEmuTask(emulator);
    first->status = PAUSE;
    ASSERT_TRUE(mgr().insertTask(first));

    auto second = mgr().createEmuTask(emulator);
    // Each call takes a new task id but reuses the item that the inserted task holds. The item is
    // named after the emulator's name with .zip and is unpacked.
    EXPECT_NE(second->id, first->id);
    EXPECT_EQ(second->items.front(), first->items.front());
    EXPECT_EQ(first->items.front()->fileName, L"fceux.zip");
    EXPECT_TRUE(first->items.front()->unzip);
}

TEST_F(DownloadTest, ModuleTaskComesFromTheApplicationsManager)
{
    apifox::Module module;
    module.id = 2;
    module.name = "DirectX 9.0c";
    module.url = "http://m/files/module-2.zip";
    // With no manager registered in OvUtil, no module task is made.
    EXPECT_EQ(ModuleUtil::makeModuleTask(module), nullptr);

    OvUtil::downloadMgr = &mgr();
    struct Withdraw {
        // Clears the global manager when the test leaves, even through a failed ASSERT.
        ~Withdraw() { OvUtil::downloadMgr = nullptr; }
    } withdraw;
    auto first = ModuleUtil::makeModuleTask(module);
    first->status = PAUSE;
    ASSERT_TRUE(mgr().insertTask(first));
    const auto second = ModuleUtil::makeModuleTask(module);

    // The second task takes the next id from the manager's counter, starts IDLE and shares the
    // first task's item.
    EXPECT_EQ(second->id, first->id + 1);
    EXPECT_EQ(mgr().taskIdCounter, second->id);
    EXPECT_EQ(second->name, L"DirectX 9.0c");
    EXPECT_EQ(second->status, IDLE);
    ASSERT_EQ(second->items.size(), 1u);
    EXPECT_EQ(second->items.front(), first->items.front());
}

struct RecordCase {
    const char* label;
    int itemType;
    int tid;
    int itemId;  // 0: no item
    bool finished;
};

class FromRecord : public DownloadTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(FromRecord, RebuildsAtMostOneItem)
{
    const RecordCase& c = GetParam();
    db::Game game;
    game.id = 1000002;
    game.installed = true;
    DbUtil::storage()->replace(game);
    db::Emulator emulator = fceux();
    DbUtil::storage()->replace(emulator);
    // Only module 2 is known. The ModuleNoLongerListed case asks for module 9.
    hooks.findModule = [](int64_t id) -> std::optional<apifox::Module> {
        if (id != 2)
            return std::nullopt;
        apifox::Module module;
        module.id = 2;
        module.url = "http://m/files/module-2.zip";
        return module;
    };
    db::DownloadTask row;
    row.id = 41;
    row.name = L"stored";
    row.status = FAILED;
    row.ico = L"icon.png";
    row.item_type = c.itemType;
    row.tid = c.tid;

    // The task keeps the row's id, status and icon. At most one item is rebuilt, from item_type
    // and tid.
    const auto task = mgr().createTaskFromRecord(row);

    EXPECT_EQ(task->id, 41);
    EXPECT_EQ(task->status, FAILED);
    EXPECT_EQ(task->icon, L"icon.png");
    if (c.itemId == 0) {
        EXPECT_TRUE(task->items.empty());
    } else {
        ASSERT_EQ(task->items.size(), 1u);
        EXPECT_EQ(task->items.front()->id, c.itemId);
        EXPECT_EQ(task->items.front()->type, c.itemType);
        EXPECT_EQ(task->items.front()->dbId, c.tid);
        EXPECT_EQ(task->items.front()->finished, c.finished);
    }
}

// An installed game's item is finished, and a game absent from the database gives none. Emulator 7
// gets 1125 from its platform 125, not from its id. A module gets an item even when no longer
// listed (9 gives 10009). Installers and unknown types get none.
INSTANTIATE_TEST_SUITE_P(Rows, FromRecord,
                         ::testing::Values(RecordCase{"Game", GAME, 1000002, 1000002, true},
                                           RecordCase{"GameGone", GAME, 1000003, 0, false},
                                           RecordCase{"Emulator", EMULATOR, 7, 1125, false},
                                           RecordCase{"Module", MODULE, 2, 10002, false},
                                           RecordCase{"ModuleNoLongerListed", MODULE, 9, 10009, false},
                                           RecordCase{"Installer", INSTALLER, 1, 0, false},
                                           RecordCase{"UnknownType", 8, 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

struct RestoredNameCase {
    const char* label;
    std::wstring stored;               // the row's file name
    std::vector<std::string> inFolder; // files in the game's folder
    std::wstring fileName;             // the restored item's
};

class RestoredGameItem : public DownloadTest, public ::testing::WithParamInterface<RestoredNameCase> {};

// A restored game item writes the file its earlier run wrote, so that the download
// resumes from its partial file.
TEST_P(RestoredGameItem, KeepsTheFileNameOfItsEarlierRun)
{
    const RestoredNameCase& c = GetParam();
    db::Game game;
    game.id = 1000002;
    // The game's folder is the games folder, and the game is not installed, so the item is
    // unfinished.
    game.save_menu = gamesDir().string();
    game.installed = false;
    DbUtil::storage()->replace(game);
    for (const auto& name : c.inFolder)
        dir.write("games/" + name, "part");
    db::DownloadTask row;
    row.id = 41;
    row.status = PAUSE;
    row.item_type = GAME;
    row.tid = 1000002;
    row.file_name = c.stored;

    const auto task = mgr().createTaskFromRecord(row);

    ASSERT_EQ(task->items.size(), 1u);
    EXPECT_EQ(task->items.front()->fileName, c.fileName);
    EXPECT_FALSE(task->items.front()->finished);
    EXPECT_EQ(mgr().toDownloadInfo(task).fileName, c.fileName);
}

// A stored name is kept unless it leaves the folder, as ../escape.zip does, which gives the id's
// name. With no stored name, a single .cache file names the item and other files are ignored.
// None, or two .cache files, give the id's name.
INSTANTIATE_TEST_SUITE_P(
    Rows, RestoredGameItem,
    ::testing::Values(
        RestoredNameCase{"StoredName", L"mecha-commando.zip", {"1000002.zip.cache"}, L"mecha-commando.zip"},
        RestoredNameCase{"StoredNameLeavesTheFolder", L"../escape.zip", {}, L"1000002.zip"},
        RestoredNameCase{"EarlierVersionWithItsPartialFile", L"", {"mecha-commando.zip.cache", "readme.txt"},
                         L"mecha-commando.zip"},
        RestoredNameCase{"EarlierVersionWithoutPartialFile", L"", {}, L"1000002.zip"},
        RestoredNameCase{"EarlierVersionWithTwoPartialFiles", L"", {"a.zip.cache", "b.zip.cache"}, L"1000002.zip"}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
