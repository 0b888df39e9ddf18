/*
 * Runs the download page. The stored download records are read once on the pool behind a loading
 * overlay, held in rows and shown ten to a page. Each record appears as a DownloadWidget drawn
 * from the manager's live report, or from the record itself. Changes go into rows at once and are
 * written to the table in batches on a later event-loop pass, and writes made while a read runs
 * are replayed onto what it returns. Status reports from the manager update records and shown
 * rows, and the toolbar acts on the ticked or ended downloads.
 */
#include "ui/downloadmgr/DownloadMgrWidget.h"

#include "ui/common/PoolJob.h"
#include "ui/common/SignalMgr.h"
#include "ui/dialogs/LabelPicture.h"
#include "ui/dialogs/MessageBox2.h"
#include "ui/download/DownloadResume.h"
#include "ui/download/DownloadWidget.h"
#include "ui/downloadmgr/StoredDownloads.h"
#include "ui/loading/LoadingWidget2.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/DownloadMgr.h"
#include "utils/LibraryNotice.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include "ui_DownloadMgrWidget.h"

#include <helmkit/strings.h>

#include <widgetkit/RowWidgets.h>

#include <QCoreApplication>
#include <QEvent>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

constexpr int kPageSize = 10;

// A report that knows no sizes yet (a task restored from its record, or one whose
// addresses are being checked again) shows the progress its record kept last.
DownloadInfo withKnownSizes(DownloadInfo info, const db::DownloadTask& stored)
{
    // For example, a report with total 0 against a record of 500 of 2000 bytes shows 500 cached
    // bytes, none this run and a total of 2000.
    if (info.totalSize == 0 && stored.total_size > 0) {
        info.totalSize = stored.total_size;
        info.cachedSize = stored.downloaded_size;
        info.downloadedSize = 0;
    }
    return info;
}

std::vector<int64_t> idsOf(const std::vector<const db::DownloadTask*>& records)
{
    std::vector<int64_t> ids;
    ids.reserve(records.size());
    for (const db::DownloadTask* record : records)
        ids.push_back(record->id);
    return ids;
}

// The status a row's task has now: the manager's, else the record's.
int statusNow(const db::DownloadTask& record, const std::unordered_map<int64_t, int>& live)
{
    const auto task = live.find(record.id);
    // A record whose id the manager does not report keeps its stored status.
    return task == live.end() ? record.status : task->second;
}

} // namespace

// What a read of the list brings to the GUI thread.
struct DownloadMgrWidget::Loaded {
    bool read = false;                                    // false: cancelled, or the read failed
    DownloadRows rows;                                    // made on the pool
    std::vector<std::shared_ptr<DownloadTask>> restored;  // the tasks of earlier runs
    std::string failure;                                  // why the read failed
};

DownloadMgrWidget::DownloadMgrWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::DownloadMgrWidget)
{
    ui->setupUi(this);
    ui->wigHeader->setContentsMargins(23, 0, 23, 0);
    ui->lstDownload->setContentsMargins(23, 0, 23, 0);
    ui->pagination->setPageSize(kPageSize);
    if (OvUtil::downloadMgr) {
        // Queued, so each report is handled in a later pass of this widget's event loop, after the
        // call that raised it returns.
        connect(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged, this, &DownloadMgrWidget::onTaskStatusChanged,
                Qt::QueuedConnection);
        connect(OvUtil::downloadMgr, &DownloadMgr::itemAdded, this, &DownloadMgrWidget::onDownloadItemAdded,
                Qt::QueuedConnection);
    }
    if (OvUtil::signalMgr) {
        connect(OvUtil::signalMgr, &SignalMgr::gameRemoved, this,
                [this](uint64_t gameId) { markRemoved(GAME, static_cast<int64_t>(gameId)); });
        connect(OvUtil::signalMgr, &SignalMgr::emulatorRemoved, this,
                [this](uint64_t emuId) { markRemoved(EMULATOR, static_cast<int64_t>(emuId)); });
    }
    connect(ui->pagination, &QtPagination::currentChanged, this, &DownloadMgrWidget::onPageChanged,
            Qt::QueuedConnection);
    // The program's end does not wait for a list being read.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (loadCancelled)
            *loadCancelled = true;
    });
}

DownloadMgrWidget::~DownloadMgrWidget()
{
    // Tells a read still running on the pool to stop.
    if (loadCancelled)
        *loadCancelled = true;
    // Pending records are written before the widget goes, and a write failure is logged instead of
    // escaping the destructor.
    try {
        storeRecords();
    } catch (const std::exception& e) {
        SPDLOG_ERROR("the download list's last changes cannot be stored: {}", e.what());
    }
    // The overlay goes before the window does.
    loadOverlay.reset();
    delete ui;
}

db::DownloadTask DownloadMgrWidget::toRecord(const DownloadInfo& info)
{
    db::DownloadTask row;
    row.id = info.id;
    row.name = info.name;
    row.downloaded_size = info.downloadedSize + info.cachedSize;
    row.total_size = info.totalSize;
    row.status = info.status;
    row.ico = info.icon;
    row.item_type = info.itemType;
    row.tid = info.dbId;
    row.file_name = info.fileName;
    // A reason is stored only with a failure, so a retried task does not keep an old one.
    row.reason = info.status == FAILED ? info.reason : std::wstring();
    return row;
}

DownloadInfo DownloadMgrWidget::toDownloadInfo(const db::DownloadTask& row)
{
    DownloadInfo info;
    info.id = row.id;
    info.name = row.name;
    info.title = row.name;
    // Everything stored counts as cached; this run's bytes stay as a default DownloadInfo has
    // them.
    info.cachedSize = row.downloaded_size;
    info.totalSize = row.total_size;
    info.status = row.status;
    info.icon = row.ico;
    info.itemType = row.item_type;
    info.dbId = row.tid;
    info.fileName = row.file_name;
    info.reason = row.reason;
    return info;
}

std::unique_ptr<LoadingWidget2> DownloadMgrWidget::showBusy()
{
    return LoadingWidget2::show(window());
}

void DownloadMgrWidget::initIfNeed()
{
    // Only the first showing reads the list, and never while a read runs; a failed read sets
    // firstShow again.
    if (!firstShow || loading())
        return;
    firstShow = false;
    // The read takes what is stored: the records kept so far are first.
    storeRecords();
    loadOverlay = showBusy();
    // A fresh flag for each read, shared with the pool job, so cancelling affects only the read in
    // progress.
    loadCancelled = std::make_shared<std::atomic<bool>>(false);
    runOnPool(
        this,
        [cancelled = loadCancelled, manager = OvUtil::downloadMgr] {
            Loaded loaded;
            try {
                // An empty result with no exception means the read stopped. It leaves read false
                // with no failure text, so no error is shown.
                if (auto list = storeddownloads::load(manager, *cancelled)) {
                    loaded.rows.assign(std::move(list->records));
                    loaded.restored = std::move(list->restored);
                    loaded.read = true;
                }
            } catch (const std::exception& e) {
                loaded.failure = e.what();
                // A cause that LibraryNotice recognises replaces the raw message.
                if (QString cause = LibraryNotice::cause(e, DbUtil::path()); !cause.isEmpty())
                    loaded.failure = cause.toStdString();
            }
            return loaded;
        },
        [this](Loaded& loaded) { showLoaded(loaded); });
}

void DownloadMgrWidget::showLoaded(Loaded& loaded)
{
    loadCancelled.reset();
    loadOverlay.reset();
    // Taken out at once, so the map is empty again for the next read.
    auto written = std::exchange(writtenWhileLoading, {});
    if (!loaded.read) {
        // A list that cannot be read now is read again at a later showing.
        firstShow = true;
        if (!loaded.failure.empty()) {
            SPDLOG_ERROR("the download list cannot be read: {}", loaded.failure);
            AppUtil2::error(tr("无法读取下载列表，显示的仍是之前的内容：%1").arg(QString::fromStdString(loaded.failure)),
                            this);
        }
        return;
    }
    rows = std::move(loaded.rows);
    // The page's own writes since the read began win: a kept record is put back over the one read,
    // and a forgotten one is removed.
    for (auto& [id, record] : written) {
        if (record)
            rows.put(*record);
        else
            rows.remove({id});
    }
    // A task removed, or of this run, since its row was read stays as it is.
    std::vector<std::shared_ptr<DownloadTask>> restored;
    if (OvUtil::downloadMgr) {
        const auto live = OvUtil::downloadMgr->taskStatuses();
        for (auto& task : loaded.restored) {
            const auto change = written.find(task->id);
            const bool removed = change != written.end() && !change->second;
            // A restored task goes to the manager only if its record was not deleted meanwhile and
            // the manager does not already hold a task with that id.
            if (!removed && !live.count(task->id))
                restored.push_back(std::move(task));
        }
        OvUtil::downloadMgr->appendTasks(restored);
    }
    loadPage(0);
}

void DownloadMgrWidget::loadPage(int index)
{
    // Rounded up: 23 rows make 3 pages, and an index of 5 is clamped to 2. An empty list clamps
    // every index to 0.
    const int pages = static_cast<int>((rows.size() + kPageSize - 1) / kPageSize);
    showRows(std::clamp(index, 0, std::max(pages - 1, 0)));
}

void DownloadMgrWidget::showRows(int index)
{
    ui->pagination->setTotal(static_cast<qint64>(rows.size()));
    // The control counts pages from 1 and the rows from 0.
    ui->pagination->setCurrentPage(index + 1);
    rowsPage = index;
    // The page is rebuilt from scratch, and each tick comes from rows, so ticks survive the
    // rebuild.
    ui->lstDownload->clear();
    for (const db::DownloadTask& record : rows.page(index, kPageSize))
        addItem(shownInfo(record), rows.ticked(record.id));
    showAllTicked();
}

void DownloadMgrWidget::keepRecord(const db::DownloadTask& record)
{
    // While a read runs, the write is also noted for replay onto the rows the read returns.
    if (loading())
        writtenWhileLoading[record.id] = record;
    rows.put(record);
    // Only the first change of a batch schedules a write. Later changes join the map before it
    // runs, and a record changed twice is written once, in its last state.
    if (unstored.empty())
        QTimer::singleShot(0, this, &DownloadMgrWidget::storeRecords);
    unstored[record.id] = record;
}

void DownloadMgrWidget::storeRecords()
{
    // The batch is taken out before writing, so any change made after this starts a new batch.
    const auto records = std::exchange(unstored, {});
    if (records.empty())
        return;
    store([&records] {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        // Every record of the batch goes into one transaction, committed only after each replace.
        for (const auto& [id, record] : records)
            storage->replace(record);
        transaction.commit();
    });
}

void DownloadMgrWidget::forgetRecords(const std::vector<int64_t>& ids)
{
    // A forgotten id leaves the pending batch, so a later write cannot bring the record back.
    // While a read runs, it is also noted as deleted for replay.
    for (const int64_t id : ids) {
        unstored.erase(id);
        if (loading())
            writtenWhileLoading[id] = std::nullopt;
    }
    rows.remove(ids);
}

bool DownloadMgrWidget::store(const std::function<void()>& write)
{
    try {
        write();
        return true;
    } catch (const std::exception& e) {
        // Errors that LibraryNotice reports return false so the caller stops; any other exception
        // goes on to the caller.
        if (!LibraryNotice::report(e))
            throw;
        return false;
    }
}

DownloadInfo DownloadMgrWidget::shownInfo(const db::DownloadTask& row)
{
    const auto live = OvUtil::downloadMgr ? OvUtil::downloadMgr->taskInfo(row.id) : std::nullopt;
    // The manager's live report wins, with sizes from the record when the report has none yet.
    return live ? withKnownSizes(*live, row) : toDownloadInfo(row);
}

void DownloadMgrWidget::addItem(const DownloadInfo& info, bool ticked)
{
    auto* item = new QListWidgetItem;
    auto* row = new DownloadWidget;
    row->setInfo(info);
    row->setChecked(ticked ? Qt::Checked : Qt::Unchecked);
    connect(row, &DownloadWidget::tickChanged, this, &DownloadMgrWidget::onRowTicked);
    // Queued: the list is rebuilt, the row that asked included.
    connect(row, &DownloadWidget::removeAsked, this, [this](int64_t id) { removeDownloads({id}); }, Qt::QueuedConnection);
    // Icons load into the label cropped.
    if (!info.icon.empty())
        loadLabelPicture(row->iconLabel(), helmkit::wideToUtf8(info.icon), pixmill::Fit::Crop, 8);
    // The list gives each row its whole width: the row asks for no more than its
    // least, so a long name never widens the list past the page, and a row that came to
    // need less (a finished download shows fewer figures and buttons) asks for less.
    item->setSizeHint(QSize(row->minimumSizeHint().width(), row->sizeHint().height()));
    ui->lstDownload->addItem(item);
    rowwidgets::setRowWidget(ui->lstDownload, item, row);
    connect(row, &DownloadWidget::leastWidthChanged, this, [this, row](int width) {
        // The item is found each time by comparing the widget each item shows. A row asking for
        // the width it already has changes nothing.
        for (int i = 0; i < rowCount(); ++i) {
            QListWidgetItem* shown = ui->lstDownload->item(i);
            if (ui->lstDownload->itemWidget(shown) == row && shown->sizeHint().width() != width)
                shown->setSizeHint(QSize(width, shown->sizeHint().height()));
        }
    });
}

int DownloadMgrWidget::rowCount() const
{
    return ui->lstDownload->count();
}

DownloadWidget* DownloadMgrWidget::rowAt(int index) const
{
    return qobject_cast<DownloadWidget*>(ui->lstDownload->itemWidget(ui->lstDownload->item(index)));
}

DownloadWidget* DownloadMgrWidget::shownRow(int64_t id) const
{
    for (int i = 0; i < rowCount(); ++i) {
        if (DownloadWidget* row = rowAt(i); row && row->downloadInfo().id == id)
            return row;
    }
    return nullptr;
}

void DownloadMgrWidget::onPageChanged(int page)
{
    // The page number is 1-based, and a number equal to the last one handled is ignored.
    if (page == lastPage)
        return;
    lastPage = page;
    loadPage(page - 1);
}

void DownloadMgrWidget::onDownloadItemAdded(DownloadInfo info)
{
    SPDLOG_DEBUG("onDownloadItemAdded");
    // The new task's record is kept and the current page rebuilt, so the row appears when it falls
    // on that page.
    keepRecord(toRecord(info));
    loadPage(rowsPage);
}

void DownloadMgrWidget::onTaskStatusChanged(DownloadInfo info)
{
    // The record follows its task whether or not its row is shown, so that a page
    // built later, or the next run, starts from the task's last state; a record the
    // user deleted or cleared stays gone. Progress reports are not stored.
    // While the list is read, what the page wrote meanwhile, else the table, tells.
    db::DownloadTask read;
    const db::DownloadTask* stored = rows.find(info.id);
    if (loading()) {
        // During a read, a write noted meanwhile wins over the table, and a record the page
        // removed counts as none. The table is asked only about ids the page has not touched.
        const auto written = writtenWhileLoading.find(info.id);
        if (written != writtenWhileLoading.end())
            stored = written->second ? &*written->second : nullptr;
        else if (store([&] { DbUtil::getById<db::DownloadTask>(info.id, read); }) && read.id == info.id)
            stored = &read;
        if (stored)
            info = withKnownSizes(info, *stored);
    } else if (stored) {
        info = withKnownSizes(info, *stored);
    }
    // A task with no record, such as one deleted or cleared, changes nothing.
    if (!stored)
        return;
    if (info.status == REMOVED) {
        const int64_t id = info.id;
        // A removed task's record is deleted, not kept as REMOVED. While a read runs, the page is
        // not rebuilt, since the read's result will be shown.
        if (store([id] { DbUtil::storage()->remove<db::DownloadTask>(id); })) {
            forgetRecords({id});
            if (!loading())
                loadPage(rowsPage);
        }
        return;
    }
    if (info.status != DOWNLOADING) {
        const db::DownloadTask record = toRecord(info);
        // Only a record that differs from the stored one is written again.
        if (!(record == *stored))
            keepRecord(record);
    }
    if (DownloadWidget* row = shownRow(info.id))
        row->setInfo(info);
}

void DownloadMgrWidget::markRemoved(int itemType, int64_t dbId)
{
    std::vector<db::DownloadTask> gone;
    // Collected first and changed afterwards, so rows is not written to while it is being visited.
    rows.visit([&](const db::DownloadTask& record) {
        if (record.item_type == itemType && record.tid == dbId && record.status != REMOVED)
            gone.push_back(record);
    });
    for (db::DownloadTask& record : gone) {
        record.status = REMOVED;
        keepRecord(record);
        if (DownloadWidget* row = shownRow(record.id)) {
            DownloadInfo info = row->downloadInfo();
            info.status = REMOVED;
            row->setInfo(info);
        }
    }
}

void DownloadMgrWidget::getCheckedTasks(std::vector<DownloadInfo>& tasks)
{
    // Reads the ticks kept in rows, not the shown check boxes, each with its live report when the
    // manager has one.
    for (const db::DownloadTask* record : rows.ticked())
        tasks.push_back(shownInfo(*record));
}

void DownloadMgrWidget::onRowTicked(int64_t id, bool ticked)
{
    rows.setTicked(id, ticked);
    showAllTicked();
}

void DownloadMgrWidget::showAllTicked()
{
    // Blocked, so setting the box does not reach on_chkAll_stateChanged and tick or untick every
    // row.
    const QSignalBlocker blocker(ui->chkAll);
    ui->chkAll->setChecked(rows.allTicked());
}

void DownloadMgrWidget::on_chkAll_stateChanged(int state)
{
    rows.tickAll(state == Qt::Checked);
    for (int i = 0; i < rowCount(); ++i) {
        if (DownloadWidget* row = rowAt(i)) {
            // Blocked, so each row's change does not come back through onRowTicked.
            const QSignalBlocker blocker(row);
            row->setChecked(state);
        }
    }
}

std::vector<const db::DownloadTask*> DownloadMgrWidget::tickedWith(bool (*fits)(int status)) const
{
    std::vector<const db::DownloadTask*> ticked = rows.ticked();
    if (!fits)
        return ticked;
    // One snapshot of the manager's statuses serves every ticked record; without a manager, the
    // stored statuses decide.
    const auto live = OvUtil::downloadMgr ? OvUtil::downloadMgr->taskStatuses() : std::unordered_map<int64_t, int>();
    std::erase_if(ticked, [&](const db::DownloadTask* record) { return !fits(statusNow(*record, live)); });
    return ticked;
}

void DownloadMgrWidget::on_btnStart_clicked()
{
    const auto startable = tickedWith([](int status) { return status == PAUSE || status == FAILED; });
    if (startable.empty()) {
        tellNothingToDo(rows.anyTicked(), tr("勾选的任务中没有已暂停或失败的任务"));
        return;
    }
    // Copied: the starts wait for the service while the list may change.
    std::vector<downloadresume::Resumed> resumed;
    resumed.reserve(startable.size());
    for (const db::DownloadTask* record : startable)
        resumed.push_back({record->id, record->item_type, record->tid});
    downloadresume::resume(resumed);
}

void DownloadMgrWidget::on_btnPause_clicked()
{
    const auto pausable = tickedWith(&DownloadWidget::canPause);
    if (pausable.empty()) {
        tellNothingToDo(rows.anyTicked(), tr("勾选的任务中没有等待或正在下载的任务"));
        return;
    }
    if (OvUtil::downloadMgr)
        OvUtil::downloadMgr->pauseTasks(idsOf(pausable));
}

void DownloadMgrWidget::on_btnRemove_clicked()
{
    const auto ticked = tickedWith(nullptr);
    if (ticked.empty()) {
        tellNothingToDo(false, {});
        return;
    }
    removeDownloads(idsOf(ticked));
}

void DownloadMgrWidget::removeDownloads(const std::vector<int64_t>& ids)
{
    // One statement: the records go together, or none does.
    const bool recordsGone = store([&ids] { DbUtil::storage()->remove_ids<db::DownloadTask>(ids); });
    // Tasks leave the manager only after their records are gone, so a failed delete leaves both in
    // place.
    if (!recordsGone)
        return;
    forgetRecords(ids);
    if (OvUtil::downloadMgr)
        OvUtil::downloadMgr->removeTasks(ids);
    loadPage(rowsPage);
    AppUtil2::success(tr("删除成功"));
}

void DownloadMgrWidget::tellNothingToDo(bool ticked, const QString& noneFits)
{
    // With ticks but none fitting, the caller's message says why; with no ticks, the user is asked
    // to tick first.
    AppUtil2::warning(ticked ? noneFits : tr("请先勾选下载任务"), this);
}

void DownloadMgrWidget::on_btnClear_clicked()
{
    // The record of an unfinished download is the only way to resume it or to remove
    // the files it has written: only the records of downloads that ended go.
    const auto live = OvUtil::downloadMgr ? OvUtil::downloadMgr->taskStatuses() : std::unordered_map<int64_t, int>();
    std::vector<int64_t> ended;
    rows.visit([&](const db::DownloadTask& record) {
        const int status = statusNow(record, live);
        // A record saying FINISHED whose live task reports DOWNLOADING is kept, since the
        // manager's status wins.
        if (status == FINISHED || status == REMOVED)
            ended.push_back(record.id);
    });
    if (ended.empty()) {
        AppUtil2::warning(rows.empty() ? tr("没有可以清空的下载记录")
                                       : tr("没有可以清空的下载记录（未完成的下载会保留在列表中）"),
                          this);
        return;
    }
    if (!MessageBox2::confirm(this, tr("确认清空下载记录？未完成的下载会保留在列表中。")))
        return;
    const bool recordsGone = store([&ended] { DbUtil::storage()->remove_ids<db::DownloadTask>(ended); });
    if (!recordsGone)
        return;
    forgetRecords(ended);
    // Back to the first page, as the list may now be shorter than the page that was shown.
    loadPage(0);
}

void DownloadMgrWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the form's texts are redone here, and each row redraws its own on its LanguageChange.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
