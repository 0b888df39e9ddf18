/*
 * Drives ProgressButton through its status slot, start, click and text setters, with a fresh
 * DownloadMgr installed in OvUtil for each test. Reports are DownloadInfo values built by
 * report(). The button takes up only reports whose item type and dbId match its target, shows a
 * text for each status, and follows a task id until an end status (FAILED, FINISHED or REMOVED)
 * clears it. A parameterized table fixes the status-to-text mapping, and the other tests cover
 * foreign reports, late ends of older tasks, owner texts, start, following another item's task,
 * and clicks.
 */
#include "ui/common/ProgressButton.h"

#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kGameId = 4242;

class ProgressButtonTest : public ::testing::Test {
protected:
    // Each test gets its own manager through OvUtil::downloadMgr, and TearDown deletes and nulls
    // it, so no test sees tasks appended or inserted by another.
    void SetUp() override { OvUtil::downloadMgr = new DownloadMgr; }
    void TearDown() override
    {
        delete OvUtil::downloadMgr;
        OvUtil::downloadMgr = nullptr;
    }

    // The defaults aim at the button's usual target, so report(7, PAUSE) speaks of the game that
    // setTarget(kGameId, GAME) selects.
    static DownloadInfo report(int64_t taskId, int status, int dbId = kGameId, int type = GAME)
    {
        DownloadInfo info;
        info.id = taskId;
        info.status = status;
        info.dbId = dbId;
        info.itemType = type;
        return info;
    }

    // The task is in PAUSE with one item for game kGameId, and its item id comes from
    // DownloadMgr::makeItemId. Tests retarget the item by changing its type and dbId.
    static std::shared_ptr<DownloadTask> pausedGameTask(int64_t id)
    {
        auto task = std::make_shared<DownloadTask>();
        task->id = id;
        task->status = PAUSE;
        auto item = std::make_shared<tagDownloadTaskItem>();
        item->id = DownloadMgr::makeItemId(GAME, kGameId);
        item->type = GAME;
        item->dbId = kGameId;
        task->items.push_back(item);
        return task;
    }
};

// One row of the status table. The name names the generated test, and a taskIdAfter of 0 means the
// button follows no task.
struct StatusCase {
    const char* name;
    int status;
    const char* text; // nullptr: the text before the report stays
    int taskIdAfter;  // the followed task afterwards
};

class ProgressButtonStatus : public ProgressButtonTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(ProgressButtonStatus, ShowsTheTaskStatus)
{
    const StatusCase& c = GetParam();
    ProgressButton button;
    button.setTarget(kGameId, GAME);
    button.setText("before");

    // For example, the "failed" row expects taskId 0 after this report, while READY and READY_OK
    // keep both task 7 and the text "before".
    button.onTaskStatusChanged(report(7, c.status));

    EXPECT_EQ(button.text(), c.text ? QString::fromUtf8(c.text) : QString("before"));
    EXPECT_EQ(button.taskId(), c.taskIdAfter);
}

// FAILED and REMOVED both fall back to the idle text, FINISHED shows the done text, and all three
// drop task 7.
INSTANTIATE_TEST_SUITE_P(Statuses, ProgressButtonStatus,
                         ::testing::Values(StatusCase{"idle", IDLE, "就绪", 7},
                                           StatusCase{"ready", READY, nullptr, 7},
                                           StatusCase{"ready_ok", READY_OK, nullptr, 7},
                                           StatusCase{"downloading", DOWNLOADING, "暂停", 7},
                                           StatusCase{"paused", PAUSE, "恢复", 7},
                                           StatusCase{"unzipping", UNZIPING, "解压中", 7},
                                           StatusCase{"installing", INSTALLING, "安装中", 7},
                                           StatusCase{"failed", FAILED, "获取", 0},
                                           StatusCase{"finished", FINISHED, "启动", 0},
                                           StatusCase{"removed", REMOVED, "获取", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgressButtonTest, IgnoresReportsOfOtherItems)
{
    ProgressButton button;
    button.setTarget(kGameId, GAME);
    button.setText("获取");

    // The button must match on both type and dbId: neither report changes its text or id.
    button.onTaskStatusChanged(report(7, DOWNLOADING, kGameId, EMULATOR)); // same id, other type
    button.onTaskStatusChanged(report(8, DOWNLOADING, kGameId + 1, GAME));

    EXPECT_EQ(button.text(), "获取");
    EXPECT_EQ(button.taskId(), 0);
}

// A click on "就绪" removes the queued task and a new get starts at once; the
// worker reports the old task's removal afterwards.
TEST_F(ProgressButtonTest, LateEndOfAnEarlierTaskLeavesTheNewOneFollowed)
{
    ProgressButton button;
    button.setTarget(kGameId, GAME);
    button.onTaskStatusChanged(report(9, DOWNLOADING));

    // These ends belong to task 8, which the button no longer follows, so they must not drop task
    // 9. Only task 9's own FINISHED ends it.
    for (const int status : {REMOVED, FAILED, FINISHED})
        button.onTaskStatusChanged(report(8, status));

    EXPECT_EQ(button.taskId(), 9);
    EXPECT_EQ(button.text(), "暂停");
    button.onTaskStatusChanged(report(9, FINISHED));
    EXPECT_EQ(button.taskId(), 0);
    EXPECT_EQ(button.text(), "启动");
}

TEST_F(ProgressButtonTest, OwnerTextsReplaceTheDefaults)
{
    ProgressButton button;
    // The owner texts replace the defaults for FAILED (idle text) and FINISHED (done text).
    button.setTarget(kGameId, MODULE);
    button.setIdleText("下载");
    button.setDoneText("修复");
    button.setText("shown");

    EXPECT_EQ(button.text(), "shown"); // the setters leave the shown text alone
    button.onTaskStatusChanged(report(3, FINISHED, kGameId, MODULE));
    EXPECT_EQ(button.text(), "修复");
    button.onTaskStatusChanged(report(4, FAILED, kGameId, MODULE));
    EXPECT_EQ(button.text(), "下载");
}

TEST_F(ProgressButtonTest, StartFollowsTheTaskAndRefusesASecond)
{
    ProgressButton button;
    // A null task and a task without items are both refused, so taskId stays 0.
    button.start(nullptr);
    button.start(std::make_shared<DownloadTask>()); // no item: nothing to follow
    EXPECT_EQ(button.taskId(), 0);

    auto first = pausedGameTask(11);
    // The button takes its target from the task's item, as the three checks that follow show.
    button.start(first);
    EXPECT_EQ(button.taskId(), 11);
    EXPECT_EQ(button.targetId(), kGameId);
    EXPECT_EQ(button.targetType(), GAME);
    EXPECT_EQ(button.text(), "就绪"); // the insertion reports IDLE at once

    auto second = pausedGameTask(12);
    // A second start is refused while task 11 is followed: the followed id stays 11.
    button.start(second);
    EXPECT_EQ(button.taskId(), 11);
    EXPECT_EQ(second->status, PAUSE); // never inserted
}

// A game's button that has to fetch the game's emulator first follows the
// emulator's task while it runs, and its own game again once the task ended, however
// it ended; its owner hears of each end.
TEST_F(ProgressButtonTest, FollowsAnotherObjectsTaskOnlyUntilItEnds)
{
    // This is the emulator's dbId, kept apart from kGameId so that emulator reports and game
    // reports can be told apart.
    constexpr int kEmulatorRow = 1250001;
    for (const int end : {FAILED, REMOVED, FINISHED}) {
        SCOPED_TRACE(taskStatusName(end));
        ProgressButton button;
        button.setTarget(kGameId, GAME);
        QSignalSpy ended(&button, &ProgressButton::taskEnded);
        auto task = pausedGameTask(30 + end);
        task->items.front()->type = EMULATOR;
        task->items.front()->dbId = kEmulatorRow;
        button.start(task);
        OvUtil::downloadMgr->pauseTask(static_cast<int>(task->id));
        EXPECT_EQ(button.targetType(), EMULATOR);

        // The end report carries the emulator's type and dbId. The button emits taskEnded once and
        // returns to its game target.
        button.onTaskStatusChanged(report(task->id, end, kEmulatorRow, EMULATOR));

        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(button.targetId(), kGameId);
        EXPECT_EQ(button.targetType(), GAME);
        // Once back on the game, the game's reports reach the button again.
        button.onTaskStatusChanged(report(task->id + 100, DOWNLOADING));
        EXPECT_EQ(button.text(), "暂停") << "the game's own task is not followed";
    }
}

TEST_F(ProgressButtonTest, ClicksResumeAndRemoveTheFollowedTask)
{
    auto task = pausedGameTask(21);
    // The task must be held by the manager for the clicks to act on it.
    OvUtil::downloadMgr->appendTasks({task});
    ProgressButton button;
    button.setTarget(kGameId, GAME);
    button.onTaskStatusChanged(report(21, PAUSE));
    ASSERT_EQ(button.text(), "恢复");

    button.click(); // resume: back in the queue
    EXPECT_EQ(button.text(), "就绪");
    EXPECT_EQ(button.taskId(), 21);

    button.click(); // a queued task is removed
    EXPECT_EQ(button.text(), "获取");
    EXPECT_EQ(button.taskId(), 0);
    // Removal goes through the manager, so the task object itself ends REMOVED.
    EXPECT_EQ(task->status, REMOVED);
}

TEST_F(ProgressButtonTest, ClicksWhileUnpackingOrWithoutTaskDoNothing)
{
    auto task = pausedGameTask(31);
    OvUtil::downloadMgr->appendTasks({task});
    ProgressButton button;
    button.setTarget(kGameId, GAME);
    button.setText("获取");
    // With no followed task, a click leaves the text unchanged.
    button.click();
    EXPECT_EQ(button.text(), "获取");

    button.onTaskStatusChanged(report(31, UNZIPING));
    // While the task is unpacking, a click changes neither the text nor the task, which keeps
    // PAUSE.
    button.click();
    EXPECT_EQ(button.text(), "解压中");
    EXPECT_EQ(task->status, PAUSE);
}

} // namespace
