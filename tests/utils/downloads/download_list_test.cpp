// The task list: insertion, status changes with their signals, removal with its
// partial files, and a task without items.

#include "download_fixture.h"

#include "support/stall_meter.h"
#include "support/wait.h"
#include "utils/FileRemoval.h"

#include <helmkit/strings.h>

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>

namespace {

using namespace std::string_literals;

namespace fs = std::filesystem;
using downloadtest::DownloadTest;

// Each case pairs a type and a database id with the item id that makeItemId gives. The table shows
// emulator ids raised by 1000 (121 gives 1121), module ids by 10000 (5 gives 10005), and game and
// installer ids kept as they are.
struct ItemIdCase {
    int type;
    int id;
    int itemId;
};

class ItemId : public ::testing::TestWithParam<ItemIdCase> {};

TEST_P(ItemId, SharesOneIdSpaceAcrossTypes)
{
    EXPECT_EQ(DownloadMgr::makeItemId(GetParam().type, GetParam().id), GetParam().itemId);
}

INSTANTIATE_TEST_SUITE_P(Types, ItemId,
                         ::testing::Values(ItemIdCase{EMULATOR, 121, 1121}, ItemIdCase{MODULE, 5, 10005},
                                           ItemIdCase{GAME, 5, 5}, ItemIdCase{INSTALLER, 5, 5}));

class TaskList : public DownloadTest {
protected:
    // PAUSE keeps insertion from starting a run. The id comes from the manager's counter, as in
    // gameTask, and the item is added only if one is given.
    std::shared_ptr<DownloadTask> pausedTask(std::shared_ptr<tagDownloadTaskItem> item = {})
    {
        auto task = std::make_shared<DownloadTask>();
        task->id = ++mgr().taskIdCounter;
        task->name = L"task " + std::to_wstring(task->id);
        task->status = PAUSE;
        if (item)
            task->items.push_back(item);
        return task;
    }

    std::shared_ptr<tagDownloadTaskItem> emulatorItem()
    {
        auto item = std::make_shared<tagDownloadTaskItem>();
        // Emulator 125 gets item id 1125 by the rule above. The tests look the task up by that
        // number.
        item->id = DownloadMgr::makeItemId(EMULATOR, 125);
        item->type = EMULATOR;
        item->dir = wide(dir / "emu");
        item->fileName = L"fceux.zip";
        return item;
    }
};

TEST_F(TaskList, DuplicateIdIsRefusedWithoutSignals)
{
    auto first = pausedTask();
    ASSERT_TRUE(mgr().insertTask(first));
    // Counts every signal so far, so the refused insertion can be shown to add none.
    const size_t emitted = statusSignals.size() + addedSignals.size() + itemsChangedSignals.size();

    auto second = pausedTask();
    second->id = first->id;
    EXPECT_FALSE(mgr().insertTask(second));
    EXPECT_EQ(statusSignals.size() + addedSignals.size() + itemsChangedSignals.size(), emitted);
}

TEST_F(TaskList, InsertionAnnouncesTheTaskAndCountsActiveOnes)
{
    // Only INSTALLING and READY raise the active count. The five insertions therefore announce 0,
    // 0, 0, 1 and 2, and every insertion emits itemAdded.
    for (int status : {PAUSE, FAILED, FINISHED, INSTALLING, READY}) {
        auto task = pausedTask();
        task->status = status;
        task->name = L"名字";
        ASSERT_TRUE(mgr().insertTask(task));
    }
    EXPECT_EQ(itemsChangedSignals, (std::vector<size_t>{0, 0, 0, 1, 2}));
    ASSERT_EQ(addedSignals.size(), 5u);
    EXPECT_EQ(addedSignals.front().title, L"名字");
    EXPECT_EQ(addedSignals.front().icon, L":/icon/ic_download.svg");
}

TEST_F(TaskList, PausingAPausedTaskOnlyRecountsAndResumingRunsIt)
{
    auto task = pausedTask();
    ASSERT_TRUE(mgr().insertTask(task));
    const size_t before = statusSignals.size();

    // Pausing a task that is already paused emits no status signal, only a second itemsChanged
    // after the one from insertion.
    mgr().pauseTask(static_cast<int>(task->id));
    EXPECT_EQ(statusSignals.size(), before);
    EXPECT_EQ(itemsChangedSignals.size(), 2u);

    mgr().startTask(static_cast<int>(task->id));
    // startTask emits IDLE at once, since it is checked without a wait.
    EXPECT_EQ(statusSignals.back().status, IDLE);
    // A task without items runs straight through to FINISHED.
    const DownloadInfo end = waitForEnd(task);
    EXPECT_EQ(end.status, FINISHED);
    // Even an empty task passes through READY, READY_OK and DOWNLOADING, and all its sizes and ids
    // stay 0.
    EXPECT_EQ(statusesOf(task->id), (std::vector<int>{PAUSE, IDLE, READY, READY_OK, DOWNLOADING, FINISHED}));
    EXPECT_EQ(end.totalSize, 0);
    EXPECT_EQ(end.progress(), 0);
    EXPECT_EQ(end.itemType, 0);
    EXPECT_EQ(end.dbId, 0);
}

TEST_F(TaskList, RestoredTasksWaitUntilResumed)
{
    auto task = pausedTask(emulatorItem());
    // appendTasks restores tasks rather than inserting them. The 300 ms wait lets any queued
    // signal arrive, yet none does, and the task is still found by item 1125.
    EXPECT_TRUE(mgr().appendTasks({task}));
    QTest::qWait(300);
    EXPECT_TRUE(statusSignals.empty());
    EXPECT_TRUE(itemsChangedSignals.empty());
    EXPECT_EQ(mgr().findTaskByItemId(1125), task);
    EXPECT_EQ(mgr().findItem(1125), task->items.front());
}

struct RemoveCase {
    const char* label;
    bool itemShared;
};

class Remove : public TaskList, public ::testing::WithParamInterface<RemoveCase> {};

TEST_P(Remove, ErasesAnIdleTaskAndOnlyItsOwnPartialFiles)
{
    auto item = emulatorItem();
    auto task = pausedTask(item);
    ASSERT_TRUE(mgr().insertTask(task));
    if (GetParam().itemShared) {
        // The second task holds the same item object. The removed task's partial file then stays,
        // and the item is still found through the other task.
        ASSERT_TRUE(mgr().insertTask(pausedTask(item)));
    }
    // The partial file is the item's file name with .cache added.
    dir.write("emu/fceux.zip.cache", "partial");

    mgr().removeTask(static_cast<int>(task->id));
    // File removal runs in the background, so the files are checked only once it is idle.
    FileRemoval::waitUntilIdle();

    EXPECT_EQ(statusSignals.back().id, task->id);
    EXPECT_EQ(statusSignals.back().status, REMOVED);
    // Removal reports REMOVED through the status signal and does not emit itemRemoved.
    EXPECT_TRUE(removedSignals.empty());
    EXPECT_EQ(mgr().findTaskByItemId(1125) != nullptr, GetParam().itemShared);
    EXPECT_EQ(fs::exists(dir / "emu/fceux.zip.cache"), GetParam().itemShared);
}

INSTANTIATE_TEST_SUITE_P(Items, Remove,
                         ::testing::Values(RemoveCase{"OwnItem", false}, RemoveCase{"SharedItem", true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A download whose unpacking the program's end cut off, restored and then removed:
// what the download made goes with it (the partial file, the archive or the volumes
// of a split one, the temporary files of the unpacking at any depth); the user's own
// files stay, and so do the files of an item that finished.
TEST_F(TaskList, RemovalTakesWhatAnUnpackingCutOffLeft)
{
    const std::vector<std::string> made{"fceux.zip",        "fceux.zip.001",
                                        "fceux.zip.002",    "fceux.zip.cache",
                                        ".orvane-unpack-0123456789ab", "cfg/.orvane-unpack-ba9876543210",
                                        "placed.dll",       "data/deep/placed.bin"};
    // These names differ from the made ones only by a suffix or a folder, so removal has to match
    // exact names and not prefixes.
    const std::vector<std::string> own{"fceux.zip.bak", "fceux.zip.1", "cfg/own.ini"};
    // The unpacking's list: two files it placed (one in folders it made) and the
    // temporary files it had not renamed yet.
    const std::string list = "F\0.orvane-unpack-aaaaaaaaaaaa\0placed.dll\0D\0data\0D\0data/deep\0"
                             "F\0data/deep/.orvane-unpack-bbbbbbbbbbbb\0data/deep/placed.bin\0"
                             "F\0.orvane-unpack-0123456789ab\0fceux.cfg\0"s;
    // Both cases run in separate folders under one manager, each as its own restored task.
    for (const bool finished : {false, true}) {
        const fs::path folder = dir / (finished ? "finished" : "unfinished");
        auto item = emulatorItem();
        item->dir = wide(folder);
        item->unzip = true;
        item->finished = finished;
        auto task = pausedTask(item);
        ASSERT_TRUE(mgr().appendTasks({task}));
        for (const auto& name : made)
            dir.write(folder / name, "made");
        for (const auto& name : own)
            dir.write(folder / name, "own");
        dir.write(folder / ".orvane-unpack-list-0123456789ab", list);

        mgr().removeTask(static_cast<int>(task->id));
        FileRemoval::waitUntilIdle();

        for (const auto& name : made) {
            // A finished item keeps all it made except its partial file.
            const bool kept = finished && name != "fceux.zip.cache";
            EXPECT_EQ(fs::exists(folder / name), kept) << name << (finished ? " of a finished item" : "");
        }
        // The folder the unpacking made and its list file go with an unfinished item and stay with
        // a finished one.
        EXPECT_EQ(fs::exists(folder / "data"), finished);
        EXPECT_EQ(fs::exists(folder / ".orvane-unpack-list-0123456789ab"), finished);
        for (const auto& name : own)
            EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
}

// A download whose unpacking was cut off left tens of thousands of temporary files:
// its removal deletes them while the window goes on answering.
TEST_F(TaskList, RemovalOfThousandsOfLeftoversKeepsTheWindowAnswering)
{
    // Each of the 40 subfolders gets 500 leftovers, since i % 40 spreads the 20000 files evenly.
    constexpr int kLeftovers = 20000;
    const fs::path folder = dir / "unfinished";
    auto item = emulatorItem();
    item->dir = wide(folder);
    item->unzip = true;
    auto task = pausedTask(item);
    ASSERT_TRUE(mgr().appendTasks({task}));
    for (int i = 0; i < kLeftovers; ++i)
        dir.write(folder / std::to_string(i % 40) / (".orvane-unpack-" + std::to_string(i)), "x");
    // Only regular files are counted, so empty subfolders left behind do not fail the wait.
    const auto leftovers = [&folder] {
        size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            files += entry.is_regular_file();
        return files;
    };
    const testsupport::StallMeter stalls;
    const auto start = std::chrono::steady_clock::now();

    mgr().removeTask(static_cast<int>(task->id));
    // ASSERT, so that a removal that never ends reports no timings.
    ASSERT_TRUE(testsupport::waitFor([&] { return leftovers() == 0; }));

    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    std::cout << "removal of " << kLeftovers << " leftovers: " << whole.count() << " ms, longest GUI stall "
              << stalls.longest().count() << " ms\n";
    // Two bounds: the longest stall must be under half the whole removal, and within the allowance
    // derived from 250 ms.
    EXPECT_LT(stalls.longest() * 2, whole) << "the window stalled for most of the removal";
    EXPECT_LE(stalls.longest(), testsupport::stallAllowance(std::chrono::milliseconds(250)));
}

} // namespace
