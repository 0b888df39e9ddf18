// The download page against the library database, the download manager and the
// local demo service: paging, restore of stored rows, the header and row buttons.

#include "page_fixture.h"
#include "../modal.h"
#include "../tab_walk.h"

#include "ui/common/SignalMgr.h"
#include "ui/download/DownloadWidget.h"
#include "ui/downloadmgr/DownloadMgrWidget.h"

#include "db/DbUtil.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/DownloadReason.h"
#include "utils/web/TransportErrors.h"
#include "utils/OvUtil.h"

#include <widgetkit/KeyboardFocus.h>
#include <widgetkit/QtPagination.h>
#include <widgetkit/QtToast.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QTest>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

namespace {

namespace fs = std::filesystem;
using pagetest::waitFor;

constexpr uint64_t kFirstGame = 1000001;

db::DownloadTask storedRow(int64_t id, int status, int itemType = GAME, int tid = 0)
{
    db::DownloadTask row;
    row.id = id;
    row.name = L"任务" + std::to_wstring(id);
    row.downloaded_size = 100;
    row.total_size = 1000;
    row.status = status;
    row.item_type = itemType;
    row.tid = tid != 0 ? tid : static_cast<int>(kFirstGame + id);
    DbUtil::storage()->replace(row);
    return row;
}

class DownloadPageTest : public pagetest::PageTest {
protected:
    void SetUp() override
    {
        PageTest::SetUp();
        page = new DownloadMgrWidget(window);
        page->resize(1000, 1400);
    }

    // A restart: a new download manager and a new page over the same database, shown.
    void restart()
    {
        delete page;
        delete OvUtil::downloadMgr;
        OvUtil::downloadMgr = new DownloadMgr(nullptr, DownloadHooks::standard());
        page = new DownloadMgrWidget(window);
        page->initIfNeed();
    }

    // A task of this run, waiting, listed by the shown page: the run a restart follows.
    void insertEarlierTask()
    {
        auto task = std::make_shared<DownloadTask>();
        task->id = 1;
        task->name = L"上次任务";
        task->status = READY;
        OvUtil::downloadMgr->insertTask(task);
        page->initIfNeed();
    }

    QListWidget* list() const { return page->findChild<QListWidget*>("lstDownload"); }
    QtPagination* pager() const { return page->findChild<QtPagination*>("pagination"); }
    QPushButton* header(const char* name) const { return page->findChild<QPushButton*>(name); }

    DownloadWidget* row(int index) const
    {
        return qobject_cast<DownloadWidget*>(list()->itemWidget(list()->item(index)));
    }
    DownloadWidget* rowOf(int64_t id) const
    {
        for (int i = 0; i < list()->count(); ++i) {
            if (row(i)->downloadInfo().id == id)
                return row(i);
        }
        return nullptr;
    }
    std::vector<int64_t> shownIds() const
    {
        std::vector<int64_t> ids;
        for (int i = 0; i < list()->count(); ++i)
            ids.push_back(row(i)->downloadInfo().id);
        return ids;
    }
    static int storedStatus(int64_t id)
    {
        db::DownloadTask row;
        return DbUtil::getById<db::DownloadTask>(id, row) ? row.status : -1;
    }
    static QString stateOf(DownloadWidget* row) { return row->findChild<QLabel*>("lblSpeed")->text(); }
    static QPushButton* buttonOf(DownloadWidget* row, const char* name) { return row->findChild<QPushButton*>(name); }

    // Ticks the rows of the ids given.
    void tick(const std::vector<int64_t>& ids) const
    {
        for (int64_t id : ids)
            rowOf(id)->setChecked(Qt::Checked);
    }

    // Reports of the manager, recorded as they are emitted.
    std::map<int64_t, std::vector<int>> reports(QSignalSpy& spy) const
    {
        std::map<int64_t, std::vector<int>> byTask;
        for (const auto& args : spy) {
            const auto info = args.at(0).value<DownloadInfo>();
            byTask[info.id].push_back(info.status);
        }
        return byTask;
    }

    DownloadMgrWidget* page = nullptr;
};

TEST_F(DownloadPageTest, ShowsTenRowsAPageNewestFirstAndPages)
{
    for (int64_t id = 1; id <= 23; ++id) {
        storeGame(kFirstGame + id, false);
        storedRow(id, PAUSE);
    }
    page->initIfNeed();

    ASSERT_EQ(list()->count(), 10);
    EXPECT_EQ(shownIds().front(), 23);
    EXPECT_EQ(shownIds().back(), 14);
    EXPECT_EQ(pager()->pageCount(), 3);

    emit pager()->currentChanged(3);
    ASSERT_TRUE(waitFor([&] { return list()->count() == 3; }));
    EXPECT_EQ(shownIds(), (std::vector<int64_t>{3, 2, 1}));

    // The same choice again reloads nothing: a row deleted meanwhile stays shown.
    DbUtil::remove<db::DownloadTask>(3);
    emit pager()->currentChanged(3);
    QCoreApplication::processEvents();
    EXPECT_EQ(list()->count(), 3);

    // A page past the last shows the last one.
    page->loadPage(7);
    EXPECT_EQ(shownIds(), (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(pager()->currentPage(), 3);
}

// The table cannot be read for a while (here it is gone from the file): every read
// of the page keeps the rows it shows and says why, and the first showing is done
// again once the table reads.
TEST_F(DownloadPageTest, AListThatCannotBeReadKeepsTheRowsShownAndSaysWhy)
{
    for (int64_t id = 1; id <= 3; ++id) {
        storeGame(kFirstGame + id, false);
        storedRow(id, FAILED);
    }
    const auto unreadable = [&](bool gone) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dataDir() / "orvane.db").c_str(), &db), SQLITE_OK);
        const char* sql = gone ? "ALTER TABLE DownloadTask RENAME TO Hidden" : "ALTER TABLE Hidden RENAME TO DownloadTask";
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    const std::string told = "无法读取下载列表";

    unreadable(true);
    EXPECT_NO_THROW(page->initIfNeed());
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(logLines(told), 1);
    unreadable(false);
    page->initIfNeed();
    ASSERT_EQ(shownIds(), (std::vector<int64_t>{3, 2, 1}));

    unreadable(true);
    const auto report = [](int64_t id, int status) {
        DownloadInfo info;
        info.id = id;
        info.status = status;
        return info;
    };
    const struct {
        const char* label;
        std::function<void()> read;
    } reads[] = {
        {"page chosen", [&] { page->loadPage(0); }},
        {"task removed", [&] { emit OvUtil::downloadMgr->taskStatusChanged(report(2, REMOVED)); }},
        {"task added", [&] { page->onDownloadItemAdded(report(9, IDLE)); }},
    };
    int times = 1;
    for (const auto& c : reads) {
        EXPECT_NO_THROW(c.read()) << c.label;
        QCoreApplication::processEvents();
        EXPECT_EQ(logLines(told), ++times) << c.label;
        EXPECT_GE(list()->count(), 2) << c.label;
    }
}

TEST_F(DownloadPageTest, FirstShowRestoresStoredRowsOfEarlierRuns)
{
    struct Case {
        int64_t id;
        int stored;
        int itemType;
        bool libraryRow; // the game or emulator is still in the library
        int restored;
        const char* state;
    };
    const Case cases[] = {
        {1, DOWNLOADING, GAME, true, PAUSE, "已暂停"},
        {2, FAILED, GAME, true, FAILED, ""},
        {3, FINISHED, GAME, true, FINISHED, "下载成功"},
        {4, REMOVED, EMULATOR, true, REMOVED, "已删除"}, // stays removed although its emulator exists
        {5, IDLE, GAME, false, REMOVED, "已删除"},
        {6, PAUSE, EMULATOR, false, REMOVED, "已删除"},
        {7, UNZIPING, INSTALLER, false, PAUSE, "已暂停"},
    };
    for (const Case& c : cases) {
        const int tid = static_cast<int>(kFirstGame + c.id);
        if (c.libraryRow && c.itemType == GAME)
            storeGame(tid, c.stored == FINISHED);
        if (c.libraryRow && c.itemType == EMULATOR) {
            db::Emulator emulator;
            emulator.id = tid;
            emulator.emu_type = 125;
            DbUtil::storage()->replace(emulator);
        }
        storedRow(c.id, c.stored, c.itemType, tid);
    }

    page->initIfNeed();

    ASSERT_EQ(list()->count(), 7);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(storedStatus(c.id), c.restored);
        EXPECT_EQ(rowOf(c.id)->downloadInfo().status, c.restored);
        if (c.restored != FAILED) {
            EXPECT_EQ(stateOf(rowOf(c.id)), QString::fromUtf8(c.state));
        }
    }
    EXPECT_EQ(buttonOf(rowOf(1), "btnPause")->text(), "恢复");
    EXPECT_FALSE(buttonOf(rowOf(5), "btnPause")->isEnabled());
    EXPECT_TRUE(OvUtil::downloadMgr->findTaskByItemId(static_cast<int>(kFirstGame + 1)));

    // Later showings restore nothing again.
    storedRow(8, DOWNLOADING, INSTALLER);
    page->initIfNeed();
    EXPECT_EQ(storedStatus(8), DOWNLOADING);
}

// A game row that cannot be read (its file list is no JSON) is still there: its
// download is restored as any other, not taken for removed, so that it is still
// there once a rescan has mended the row.
TEST_F(DownloadPageTest, FirstShowKeepsTheDownloadOfAnUnreadableGameRow)
{
    const int tid = static_cast<int>(kFirstGame + 1);
    storeGame(tid, false);
    DbUtil::storage()->connection().execute("UPDATE Game SET filenames = 'not json' WHERE id = "
                                             + std::to_string(tid));
    storedRow(1, DOWNLOADING, GAME, tid);

    page->initIfNeed();

    EXPECT_EQ(storedStatus(1), PAUSE);
    EXPECT_EQ(stateOf(rowOf(1)), QString::fromUtf8("已暂停"));
}

// A task added in this run before the page was first shown is live already: its
// row is shown once and its stored state is not reset.
TEST_F(DownloadPageTest, FirstShowLeavesTasksOfThisRunAlone)
{
    storeGame(kFirstGame + 1, false);
    storedRow(1, DOWNLOADING);
    auto live = std::make_shared<DownloadTask>();
    live->id = 2;
    live->name = L"本次任务";
    live->status = READY; // the worker takes only waiting tasks, so it stays as it is
    OvUtil::downloadMgr->insertTask(live);
    ASSERT_TRUE(waitFor([&] { return storedStatus(2) == READY; }));

    page->initIfNeed();

    EXPECT_EQ(shownIds(), (std::vector<int64_t>{2, 1}));
    EXPECT_EQ(storedStatus(2), READY);
    EXPECT_EQ(storedStatus(1), PAUSE);
}

// After a restart (a new manager and a new page over the same database) the task
// of the earlier run is back once, paused.
TEST_F(DownloadPageTest, TasksComeBackAfterARestartWithoutDuplicates)
{
    insertEarlierTask();
    ASSERT_TRUE(waitFor([&] { return list()->count() == 1; }));

    restart();

    EXPECT_EQ(shownIds(), (std::vector<int64_t>{1}));
    EXPECT_EQ(storedStatus(1), PAUSE);
    EXPECT_EQ(buttonOf(rowOf(1), "btnPause")->text(), "恢复");
}

// A task that failed keeps the cause of its failure in its record: the row of the next
// run says why in the window's language, and in another once the language changes. A
// record of an earlier version holds the words it was told in: they stand as they are.
TEST_F(DownloadPageTest, AFailedTaskKeepsItsReasonAfterARestart)
{
    using Cause = DownloadReason::Cause;
    insertEarlierTask();
    OvUtil::downloadMgr->changeTaskStatus(1, FAILED, DownloadReason::of(Cause::DiskFull));
    ASSERT_TRUE(waitFor([&] { return rowOf(1) && stateOf(rowOf(1)) == "磁盘空间不足"; }));
    const struct {
        int64_t id;
        std::wstring reason;
        QString chinese;
        QString english;
    } failures[] = {
        {1, {}, "磁盘空间不足", "No space left on the disk"},
        {2, DownloadReason::of(Cause::WriteFailed, {QString::number(EISDIR)}), "写入文件失败（同一位置有一个同名的文件夹）",
         "Cannot write the file (a folder of the same name is in the way)"},
        {3, DownloadReason::of(Cause::UnpackDamagedEntry, {"50%2.bin"}), "解压缩失败：压缩包中的“50%2.bin”已损坏",
         "Unpacking failed: “50%2.bin” in the archive is damaged"},
        {4, L"The connection to the server was cut. Try again.", "The connection to the server was cut. Try again.",
         "The connection to the server was cut. Try again."},
        {5, L"与服务器的连接中断了，请重试", "与服务器的连接中断了，请重试", "与服务器的连接中断了，请重试"},
        {6, DownloadReason::of(Cause::NoAnswer, {QString::number(static_cast<int>(kReadTimedOut))}),
         "服务器没有及时应答，请稍后重试", "The server did not answer in time. Try again later"},
        {7, DownloadReason::of(Cause::OpenFailed), "打开文件失败", "Cannot open the file"},
        {8, DownloadReason::of(Cause::OpenFailed, {QString::number(EISDIR), "/g/1.zip.cache"}),
         "无法创建下载文件（同一位置有一个同名的文件夹）：/g/1.zip.cache",
         "Cannot create the download file (a folder of the same name is in the way): /g/1.zip.cache"},
        {9, DownloadReason::ofWriteError(ENOSPC, "/g/1.zip.cache"), "磁盘空间不足：/g/1.zip.cache",
         "No space left on the disk: /g/1.zip.cache"},
    };
    for (const auto& failure : failures) {
        if (failure.reason.empty())
            continue;
        db::DownloadTask row = storedRow(failure.id, FAILED, INSTALLER);
        row.reason = failure.reason;
        DbUtil::storage()->replace(row);
    }

    restart();

    EXPECT_EQ(storedStatus(1), FAILED);
    EXPECT_EQ(buttonOf(rowOf(1), "btnPause")->text(), "重试");
    for (const auto& failure : failures)
        EXPECT_EQ(stateOf(rowOf(failure.id)), failure.chinese);
    QTranslator english;
    ASSERT_TRUE(english.load(":/i18n/ov_en.qm"));
    QCoreApplication::installTranslator(&english);
    QCoreApplication::processEvents();
    for (const auto& failure : failures)
        EXPECT_EQ(stateOf(rowOf(failure.id)), failure.english);
    QCoreApplication::removeTranslator(&english);
}

// Rows show their tasks as the download manager holds them, whenever they are built:
// tasks of an earlier run with the progress they had (a task cut off while it
// downloaded: as far as its partial file got), and a task of this run whose reports
// came while no row of it was shown, or before the page was built again.
TEST_F(DownloadPageTest, RowsShowTheStateTheirTasksReached)
{
    storedRow(1, PAUSE, INSTALLER);
    storeGame(kFirstGame + 3, false);
    db::DownloadTask cutOff = storedRow(3, READY_OK, GAME);
    cutOff.file_name = L"cut-off.zip";
    DbUtil::storage()->replace(cutOff);
    db::Game game;
    ASSERT_TRUE(DbUtil::getById<db::Game>(kFirstGame + 3, game));
    fs::create_directories(game.save_menu);
    std::ofstream(fs::path(game.save_menu) / "cut-off.zip.cache") << std::string(600, 'x');
    page->initIfNeed();
    const std::map<int64_t, int> restored = {{1, 10}, {3, 60}};
    for (const auto& [id, progress] : restored) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rowOf(id)->findChild<QProgressBar*>("pb")->value(), progress);
        EXPECT_EQ(stateOf(rowOf(id)), "已暂停");
    }

    auto item = std::make_shared<tagDownloadTaskItem>();
    item->id = 1;
    item->type = INSTALLER;
    item->dbId = 1;
    item->urls.push_back({L"http://127.0.0.1:9/setup.run", 1000, 0, 250});
    auto failed = std::make_shared<DownloadTask>();
    failed->id = 2;
    failed->name = L"安装程序";
    failed->status = READY; // the worker takes only waiting tasks
    failed->items.push_back(item);
    OvUtil::downloadMgr->insertTask(failed);
    OvUtil::downloadMgr->changeTaskStatus(2, FAILED, L"磁盘空间不足");

    for (const char* when : {"added", "page built again"}) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(waitFor([&] { return rowOf(2) != nullptr; }));
        QCoreApplication::processEvents();
        EXPECT_EQ(stateOf(rowOf(2)), "磁盘空间不足");
        EXPECT_EQ(buttonOf(rowOf(2), "btnPause")->text(), "重试");
        EXPECT_TRUE(buttonOf(rowOf(2), "btnPause")->isEnabled());
        EXPECT_EQ(rowOf(2)->findChild<QProgressBar*>("pb")->value(), 25);
        EXPECT_EQ(storedStatus(2), FAILED);
        page->loadPage(0);
    }
}

// A task that failed in an earlier run shows what its retry starts from: one that
// failed after its whole file came in (its unpacking or installing failed) fetches the
// file again, so its row shows no full bar beside its failure.
TEST_F(DownloadPageTest, AFailedRowOfAnEarlierRunShowsWhatItsRetryStartsFrom)
{
    struct Case {
        int64_t id;
        int64_t recorded;  // bytes the row recorded when the task failed, of 1000
        int64_t partial;   // bytes in its partial file now (-1: none)
        int progress;
    };
    const Case cases[] = {
        {1, 1000, -1, 0},  // the whole file came in, then the task failed
        {2, 1000, 300, 30},
        {3, 400, -1, 40},  // failed on the way: shown as far as it got
    };
    for (const Case& c : cases) {
        storeGame(kFirstGame + c.id, false);
        db::DownloadTask row = storedRow(c.id, FAILED, GAME);
        row.downloaded_size = c.recorded;
        row.file_name = L"failed.zip";
        DbUtil::storage()->replace(row);
        if (c.partial >= 0) {
            db::Game game;
            ASSERT_TRUE(DbUtil::getById<db::Game>(kFirstGame + c.id, game));
            fs::create_directories(game.save_menu);
            std::ofstream(fs::path(game.save_menu) / "failed.zip.cache") << std::string(c.partial, 'x');
        }
    }

    page->initIfNeed();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(rowOf(c.id)->findChild<QProgressBar*>("pb")->value(), c.progress);
        EXPECT_EQ(stateOf(rowOf(c.id)), "下载失败");
        EXPECT_EQ(buttonOf(rowOf(c.id), "btnPause")->text(), "重试");
        db::DownloadTask stored;
        ASSERT_TRUE(DbUtil::getById<db::DownloadTask>(c.id, stored));
        EXPECT_EQ(stored.status, FAILED);
        EXPECT_EQ(stored.downloaded_size, c.progress * 10);
    }
}

// The header acts on the ticked rows each button applies to: pause on the waiting and
// running ones, start on the paused and failed ones. A button with nothing to act on
// acts on nothing and says why, never that it did something.
TEST_F(DownloadPageTest, HeaderActsOnlyOnTickedRowsInTheRightState)
{
    for (int64_t id = 1; id <= 6; ++id)
        storedRow(id, PAUSE, INSTALLER);
    page->initIfNeed();
    const std::map<int64_t, int> states = {{1, IDLE}, {2, DOWNLOADING}, {3, UNZIPING}, {4, INSTALLING}, {5, PAUSE}};
    for (const auto& [id, status] : states)
        OvUtil::downloadMgr->changeTaskStatus(static_cast<int>(id), status, L"");
    OvUtil::downloadMgr->changeTaskStatus(6, FAILED, DownloadReason::of(DownloadReason::Cause::DiskFull));
    ASSERT_TRUE(waitFor([&] { return rowOf(6)->downloadInfo().status == FAILED; }));

    const auto lastToast = [this] {
        const QList<QtToast*> toasts = window->findChildren<QtToast*>();
        return toasts.isEmpty() ? QString() : toasts.back()->text();
    };
    const struct {
        const char* button;
        std::vector<int64_t> ticked;
        const char* told;
    } idle[] = {
        {"btnPause", {}, "请先勾选下载任务"},
        {"btnStart", {}, "请先勾选下载任务"},
        {"btnRemove", {}, "请先勾选下载任务"},
        {"btnPause", {3, 4}, "勾选的任务中没有等待或正在下载的任务"},
        {"btnStart", {3, 4}, "勾选的任务中没有已暂停或失败的任务"},
    };
    for (const auto& c : idle) {
        SCOPED_TRACE(std::string(c.button) + " with " + std::to_string(c.ticked.size()) + " ticked");
        tick(c.ticked);
        QSignalSpy spy(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged);
        header(c.button)->click();
        EXPECT_EQ(spy.count(), 0);
        EXPECT_EQ(lastToast(), QString::fromUtf8(c.told));
        EXPECT_EQ(list()->count(), 6);
    }

    tick({1, 2, 3, 4, 5, 6});
    QSignalSpy spy(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged);
    header("btnPause")->click();
    EXPECT_EQ(reports(spy), (std::map<int64_t, std::vector<int>>{{1, {PAUSE}}, {2, {PAUSE}}}));
    ASSERT_TRUE(waitFor([&] { return rowOf(1)->downloadInfo().status == PAUSE && rowOf(2)->downloadInfo().status == PAUSE; }));

    spy.clear(); // rows 1, 2 and 5 are paused now, 6 failed
    header("btnStart")->click();
    const auto started = reports(spy);
    EXPECT_EQ(started.size(), 4u);
    for (int64_t id : {1, 2, 5, 6})
        EXPECT_EQ(started.at(id).front(), IDLE) << id;
}

TEST_F(DownloadPageTest, RemoveDeletesTickedRowsAndTheirTasks)
{
    for (int64_t id = 1; id <= 12; ++id)
        storedRow(id, PAUSE, INSTALLER);
    page->initIfNeed();

    header("btnRemove")->click(); // nothing ticked: nothing goes
    EXPECT_EQ(list()->count(), 10);

    tick({12, 10});
    QSignalSpy spy(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged);
    header("btnRemove")->click();
    EXPECT_EQ(reports(spy), (std::map<int64_t, std::vector<int>>{{10, {REMOVED}}, {12, {REMOVED}}}));
    EXPECT_EQ(storedStatus(12), -1);
    EXPECT_EQ(storedStatus(10), -1);
    EXPECT_EQ(shownIds().front(), 11);
    EXPECT_EQ(list()->count(), 10) << "the next rows move up";
    EXPECT_EQ(pager()->pageCount(), 1);

    // A row's own button: the row and its record go when the removal is reported.
    buttonOf(rowOf(11), "btnRemove")->click();
    ASSERT_TRUE(waitFor([&] { return rowOf(11) == nullptr; }));
    EXPECT_EQ(storedStatus(11), -1);
    EXPECT_EQ(list()->count(), 9);
}

// A row's own remove button pressed from the keyboard: the list is built again without
// the row, and the focus rests, with its ring, on the remove button of the row that took
// its place, or of the row above once the last one went; with no row left, on the list.
TEST_F(DownloadPageTest, ARowRemovedLeavesTheFocusOnTheRowInItsPlace)
{
    for (int64_t id = 1; id <= 3; ++id)
        storedRow(id, PAUSE, INSTALLER);
    auto* layout = new QVBoxLayout(window);
    layout->addWidget(page);
    window->resize(900, 700);
    window->show();
    page->initIfNeed();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ASSERT_EQ(shownIds(), (std::vector<int64_t>{3, 2, 1}));

    // Removes the row shown at that place; true once the focus rests on `then`.
    const auto removeAt = [this](int place, const std::function<QWidget*()>& then) {
        QPushButton* remove = buttonOf(row(place), "btnRemove");
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Return);
        return waitFor([&] {
            QWidget* expected = then();
            return expected && QApplication::focusWidget() == expected && keyboardfocus::hasKeyboardFocus(expected);
        });
    };
    EXPECT_TRUE(removeAt(0, [this] { return list()->count() == 2 ? buttonOf(row(0), "btnRemove") : nullptr; }))
        << "the first row's removal";
    EXPECT_EQ(shownIds(), (std::vector<int64_t>{2, 1}));
    EXPECT_TRUE(removeAt(1, [this] { return list()->count() == 1 ? buttonOf(row(0), "btnRemove") : nullptr; }))
        << "the last row's removal";
    EXPECT_TRUE(removeAt(0, [this] { return list()->count() == 0 ? list() : nullptr; })) << "the only row's removal";
}

// A library that cannot be written keeps the records: their downloads stay, tasks and
// files, as they would come back at the next start, and no removal is told as done.
TEST_F(DownloadPageTest, RemovalOnALibraryThatCannotBeWrittenKeepsTheDownloads)
{
    for (int64_t id = 1; id <= 3; ++id)
        storedRow(id, PAUSE, INSTALLER);
    page->initIfNeed();
    DbUtil::storage()->connection().execute("PRAGMA query_only = 1");
    const auto toldRemoved = [this] {
        const QList<QtToast*> toasts = window->findChildren<QtToast*>();
        return std::any_of(toasts.begin(), toasts.end(), [](QtToast* t) { return t->text() == "删除成功"; });
    };
    QSignalSpy spy(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged);

    tick({2});
    header("btnRemove")->click();
    buttonOf(rowOf(3), "btnRemove")->click();
    QCoreApplication::processEvents();

    EXPECT_FALSE(toldRemoved());
    EXPECT_TRUE(spy.isEmpty()) << "a task went while its record stayed";
    EXPECT_EQ(list()->count(), 3);
    DbUtil::storage()->connection().execute("PRAGMA query_only = 0");
    EXPECT_EQ(storedStatus(2), PAUSE);
    EXPECT_EQ(storedStatus(3), PAUSE);
}

// Clearing takes the records of the downloads that ended; an unfinished download
// keeps its record, the only way left to resume it or to remove what it wrote.
TEST_F(DownloadPageTest, ClearAsksAndDeletesTheRecordsOfEndedDownloadsOnly)
{
    for (int64_t id = 1; id <= 12; ++id)
        storedRow(id, id % 3 == 0 ? PAUSE : id % 3 == 1 ? FINISHED : FAILED, INSTALLER);
    page->initIfNeed();

    onModal([](QWidget* dialog) { dialog->findChild<QMessageBox*>()->button(QMessageBox::Cancel)->click(); });
    header("btnClear")->click();
    EXPECT_EQ(list()->count(), 10);

    onModal([](QWidget* dialog) { dialog->findChild<QMessageBox*>()->button(QMessageBox::Ok)->click(); });
    header("btnClear")->click();
    const std::vector<int64_t> unfinished{12, 11, 9, 8, 6, 5, 3, 2};
    EXPECT_EQ(shownIds(), unfinished);
    std::vector<db::DownloadTask> rows;
    DbUtil::getAll(rows);
    std::vector<int64_t> stored;
    for (const auto& row : rows)
        stored.insert(stored.begin(), row.id);
    EXPECT_EQ(stored, unfinished);

    // The tasks stay with the manager, and their reports find no row.
    QSignalSpy spy(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged);
    OvUtil::downloadMgr->startTask(4);
    EXPECT_EQ(spy.count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(storedStatus(4), -1);
}

// Nothing to clear: no question, and the page says so.
TEST_F(DownloadPageTest, ClearOnAnEmptyListSaysSoWithoutAsking)
{
    page->initIfNeed();
    bool asked = false;
    onModal([&asked](QWidget* dialog) {
        asked = true;
        dialog->findChild<QMessageBox*>()->button(QMessageBox::Cancel)->click();
    });
    header("btnClear")->click();
    EXPECT_FALSE(asked);
    const QList<QtToast*> toasts = window->findChildren<QtToast*>();
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_EQ(toasts.back()->text(), "没有可以清空的下载记录");
}

TEST_F(DownloadPageTest, RowOfADeletedGameOrEmulatorShowsRemoved)
{
    storeGame(kFirstGame + 1, true);
    storedRow(1, FINISHED);
    db::Emulator emulator;
    emulator.id = 9;
    DbUtil::storage()->replace(emulator);
    storedRow(2, PAUSE, EMULATOR, 9);
    storedRow(3, PAUSE, GAME, 9); // a game with the emulator's id is not affected
    storeGame(9, false);
    page->initIfNeed();

    emit OvUtil::signalMgr->gameRemoved(kFirstGame + 1);
    emit OvUtil::signalMgr->emulatorRemoved(9);

    EXPECT_EQ(stateOf(rowOf(1)), "已删除");
    EXPECT_EQ(storedStatus(1), REMOVED);
    EXPECT_EQ(storedStatus(2), REMOVED);
    EXPECT_EQ(storedStatus(3), PAUSE);
}

// A paused game task of an earlier run has no addresses: its resume asks the
// service for them, the download runs to its end and the finished row runs the game.
TEST_F(DownloadPageTest, ResumedGameOfAnEarlierRunDownloadsAndRuns)
{
    storeGame(kFirstGame, false);
    storedRow(1, DOWNLOADING, GAME, static_cast<int>(kFirstGame));
    page->initIfNeed();
    DownloadWidget* paused = rowOf(1);
    ASSERT_EQ(buttonOf(paused, "btnPause")->text(), "恢复");

    buttonOf(paused, "btnPause")->click();

    ASSERT_TRUE(waitFor([&] { return rowOf(1) && rowOf(1)->downloadInfo().status == FINISHED; }));
    EXPECT_EQ(stateOf(rowOf(1)), "下载成功");
    EXPECT_EQ(storedStatus(1), FINISHED);
    QPushButton* run = buttonOf(rowOf(1), "btnRun");
    EXPECT_FALSE(run->isHidden());
    run->click();
    ASSERT_EQ(window->launches.size(), 1u);
    EXPECT_EQ(window->launches[0].gameId, kFirstGame);
}

TEST_F(DownloadPageTest, ResumeWithoutAddressesLeavesTheTaskPaused)
{
    storeGame(kFirstGame, false);
    storedRow(1, PAUSE, GAME, static_cast<int>(kFirstGame));
    page->initIfNeed();
    misbehave({{"fail", {{"/clientapi/", 500}}}});

    QSignalSpy spy(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged);
    buttonOf(rowOf(1), "btnPause")->click();

    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(rowOf(1)->downloadInfo().status, PAUSE);
}

// In English, in either theme, each row's buttons show their whole texts in every
// state, on a page as wide as a large window gives it and on one as narrow as the
// smallest window does (800x600), within the list's view.
TEST_F(DownloadPageTest, RowButtonsShowTheirWholeTextsInEnglish)
{
    struct Stored {
        int64_t id;
        int status;
    };
    const Stored stored[] = {{1, PAUSE}, {2, FAILED}, {3, FINISHED}, {4, IDLE}};
    for (const Stored& row : stored) {
        storeGame(kFirstGame + row.id, row.status == FINISHED);
        storedRow(row.id, row.status);
    }
    for (int theme : {1, 2}) {
        SCOPED_TRACE(theme);
        OvUtil::config->Theme = theme;
        ASSERT_TRUE(OvUtil::applyTheme());
        QTranslator english;
        QTranslator englishMore;
        ASSERT_TRUE(english.load(":/i18n/ov_en.qm"));
        ASSERT_TRUE(englishMore.load(":/i18n/ov2_en.qm"));
        QCoreApplication::installTranslator(&english);
        QCoreApplication::installTranslator(&englishMore);
        restart();
        window->show();
        for (int width : {1100, 651}) {
            SCOPED_TRACE(width);
            page->resize(width, 900);
            QApplication::processEvents();
            ASSERT_EQ(list()->count(), 4);
            for (int i = 0; i < list()->count(); ++i) {
                for (QPushButton* button : row(i)->findChildren<QPushButton*>()) {
                    if (button->isHidden())
                        continue;
                    QStyleOptionButton option;
                    option.initFrom(button);
                    option.text = button->text();
                    const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
                    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), room.width())
                        << button->text().toStdString() << " cut in a button " << button->width() << " px wide";
                    const QRect shown(button->mapTo(list()->viewport(), QPoint(0, 0)), button->size());
                    EXPECT_TRUE(list()->viewport()->rect().contains(shown))
                        << button->text().toStdString() << " out of the list's view";
                }
            }
        }
        window->hide();
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::removeTranslator(&englishMore);
        qApp->setStyleSheet({});
    }
}

// Tab through the page with a full page of rows, more than its view shows: every stop
// comes into view and shows where it is, in both themes.
TEST_F(DownloadPageTest, EveryTabStopIsSeen)
{
    for (int64_t id = 1; id <= 12; ++id) {
        storeGame(kFirstGame + id, id % 3 == 0);
        storedRow(id, id % 3 == 0 ? FINISHED : PAUSE);
    }
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    for (int theme : {1, 2}) {
        SCOPED_TRACE(theme);
        OvUtil::config->Theme = theme;
        ASSERT_TRUE(OvUtil::applyTheme());
        restart();
        layout->addWidget(page);
        window->resize(900, 520);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        const std::vector<tabwalk::Stop> stops = tabwalk::expectEveryStopSeen(window);
        // In the order they show: the rows' buttons before the pager below them.
        const auto inPager = [this](const tabwalk::Stop& stop) { return pager()->isAncestorOf(stop.widget); };
        const auto inRows = [this](const tabwalk::Stop& stop) { return list()->isAncestorOf(stop.widget); };
        const auto firstInPager = std::find_if(stops.begin(), stops.end(), inPager);
        EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), inRows)) << "Tab reaches no row";
        EXPECT_TRUE(std::none_of(firstInPager, stops.end(), inRows)) << "a row comes after the pager";
        window->hide();
        qApp->setStyleSheet({});
    }
}

} // namespace
