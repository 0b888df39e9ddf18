#include "ui/downloadmgr/DownloadMgrWidget.h"

#include "ui/dialogs/LabelPicture.h"
#include "ui/dialogs/MessageBox2.h"
#include "ui/download/DownloadWidget.h"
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
#include <QPointer>

namespace {

constexpr int kPageSize = 10;

// Prepares a stored row of an earlier run for its return: removed rows stay
// removed; unfinished ones come back paused; a row whose game or emulator left the
// library is removed. True when the row changed and is to be stored again.
bool prepareRestore(db::DownloadTask& row)
{
    if (row.status == REMOVED)
        return false;
    bool changed = false;
    if (row.status != FAILED && row.status != FINISHED) {
        row.status = PAUSE;
        changed = true;
    }
    // A row that is stored but cannot be read is not gone: a rescan mends it.
    bool gone = false;
    if (row.item_type == GAME)
        gone = !DbUtil::contains<db::Game>(static_cast<uint64_t>(row.tid));
    else if (row.item_type == EMULATOR)
        gone = !DbUtil::contains<db::Emulator>(row.tid);
    if (gone) {
        row.status = REMOVED;
        changed = true;
    }
    return changed;
}

// A task cut off while it downloaded (the program ended, or was ended) recorded the
// progress of its last status change only: its partial files tell how far it got.
// A task that failed once its files had all come in (unpacking or installing them
// failed) recorded them all, though its retry fetches them again: it keeps what its
// partial files hold, so that it does not show a full bar beside its failure.
bool recordPartialProgress(db::DownloadTask& row, int64_t partial)
{
    if (partial > row.total_size)
        return false;
    const bool cutOff = row.status == PAUSE && partial > row.downloaded_size;
    const bool failedWhole = row.status == FAILED && row.total_size > 0 && row.downloaded_size >= row.total_size
        && partial < row.downloaded_size;
    if (!cutOff && !failedWhole)
        return false;
    row.downloaded_size = partial;
    return true;
}

// A report that knows no sizes yet (a task restored from its record, or one whose
// addresses are being checked again) shows the progress its record kept last.
DownloadInfo withKnownSizes(DownloadInfo info, const db::DownloadTask& stored)
{
    if (info.totalSize == 0 && stored.total_size > 0) {
        info.totalSize = stored.total_size;
        info.cachedSize = stored.downloaded_size;
        info.downloadedSize = 0;
    }
    return info;
}

} // namespace

DownloadMgrWidget::DownloadMgrWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::DownloadMgrWidget)
{
    ui->setupUi(this);
    ui->wigHeader->setContentsMargins(23, 0, 23, 0);
    ui->lstDownload->setContentsMargins(23, 0, 23, 0);
    if (OvUtil::downloadMgr) {
        connect(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged, this, &DownloadMgrWidget::onTaskStatusChanged,
                Qt::QueuedConnection);
        connect(OvUtil::downloadMgr, &DownloadMgr::itemAdded, this, &DownloadMgrWidget::onDownloadItemAdded,
                Qt::QueuedConnection);
    }
    connect(ui->pagination, &QtPagination::currentChanged, this, &DownloadMgrWidget::onPageChanged,
            Qt::QueuedConnection);
}

DownloadMgrWidget::~DownloadMgrWidget()
{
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
    row.reason = info.status == FAILED ? info.reason : std::wstring();
    return row;
}

DownloadInfo DownloadMgrWidget::toDownloadInfo(const db::DownloadTask& row)
{
    DownloadInfo info;
    info.id = row.id;
    info.name = row.name;
    info.title = row.name;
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
    if (!firstShow)
        return;
    const auto busy = showBusy();
    // Also delivers the reports of tasks added in this run before the page showed.
    QCoreApplication::processEvents();

    // A list that cannot be read now is restored at a later showing.
    std::vector<db::DownloadTask> rows;
    if (!readStored([&rows] { DbUtil::getAll(rows); }))
        return;
    firstShow = false;
    if (rows.empty())
        return;
    std::vector<std::shared_ptr<DownloadTask>> restored;
    for (db::DownloadTask& row : rows) {
        if (liveTaskIds.count(row.id))
            continue;
        bool changed = prepareRestore(row);
        if (OvUtil::downloadMgr) {
            restored.push_back(OvUtil::downloadMgr->createTaskFromRecord(row));
            changed = recordPartialProgress(row, OvUtil::downloadMgr->partialSize(restored.back())) || changed;
        }
        // A library that cannot be written (read-only) still lists its downloads as
        // restored; the next run restores them the same way.
        if (changed)
            store([&row] { DbUtil::storage()->replace(row); });
    }
    ui->pagination->setPageSize(kPageSize);
    ui->pagination->setTotal(static_cast<int>(rows.size()));
    ui->pagination->setCurrentPage(1);
    if (OvUtil::downloadMgr && !restored.empty())
        OvUtil::downloadMgr->appendTasks(restored);
    showRows(0);
}

void DownloadMgrWidget::loadPage(int index)
{
    QCoreApplication::processEvents();
    std::vector<db::DownloadTask> rows;
    if (!readStored([&rows] { DbUtil::getAll(rows); })) {
        showPageOfRows();
        return;
    }
    if (!rows.empty()) {
        ui->pagination->setPageSize(kPageSize);
        ui->pagination->setTotal(static_cast<int>(rows.size()));
        ui->pagination->rebuild();
    }
    QCoreApplication::processEvents();
    const int last = ui->pagination->pageCount() - 1;
    if (index > last && last >= 0) {
        index = last;
        ui->pagination->setCurrentPage(index + 1);
    }
    QCoreApplication::processEvents();
    showRows(std::max(index, 0));
}

void DownloadMgrWidget::showRows(int index)
{
    // Read before clearing: a library that cannot be read now leaves the rows shown.
    std::vector<db::DownloadTask> rows;
    if (!readStored([&] { DbUtil::getDownloadTasks(rows, index, kPageSize); })) {
        showPageOfRows();
        return;
    }
    rowsPage = index;
    ui->lstDownload->clear();
    for (const auto& row : rows)
        addItem(shownInfo(row));
}

void DownloadMgrWidget::showPageOfRows()
{
    lastPage = rowsPage + 1;
    ui->pagination->setCurrentPage(rowsPage + 1);
}

bool DownloadMgrWidget::readStored(const std::function<void()>& read)
{
    try {
        read();
        return true;
    } catch (const std::exception& e) {
        SPDLOG_ERROR("the download list cannot be read: {}", e.what());
        QString cause = LibraryNotice::cause(e, DbUtil::path());
        if (cause.isEmpty())
            cause = QString::fromUtf8(e.what());
        AppUtil2::error(tr("无法读取下载列表，显示的仍是之前的内容：%1").arg(cause), this);
        return false;
    }
}

bool DownloadMgrWidget::store(const std::function<void()>& write)
{
    try {
        write();
        return true;
    } catch (const std::exception& e) {
        if (!LibraryNotice::report(e))
            throw;
        return false;
    }
}

DownloadInfo DownloadMgrWidget::shownInfo(const db::DownloadTask& row)
{
    const auto live = OvUtil::downloadMgr ? OvUtil::downloadMgr->taskInfo(row.id) : std::nullopt;
    return live ? withKnownSizes(*live, row) : toDownloadInfo(row);
}

void DownloadMgrWidget::addItem(const DownloadInfo& info)
{
    auto* item = new QListWidgetItem;
    auto* row = new DownloadWidget;
    row->setInfo(info);
    // Queued: the list is rebuilt, the row that asked included.
    connect(row, &DownloadWidget::removeAsked, this, [this](int64_t id) { removeDownloads({id}); }, Qt::QueuedConnection);
    if (!info.icon.empty())
        loadLabelPicture(row->iconLabel(), helmkit::wideToUtf8(info.icon), pixmill::Fit::Crop, 8);
    // The list gives each row its whole width: the row asks for no more than its
    // least, so a long name never widens the list past the page.
    item->setSizeHint(QSize(row->minimumSizeHint().width(), row->sizeHint().height()));
    ui->lstDownload->addItem(item);
    rowwidgets::setRowWidget(ui->lstDownload, item, row);
}

int DownloadMgrWidget::rowCount() const
{
    return ui->lstDownload->count();
}

DownloadWidget* DownloadMgrWidget::rowAt(int index) const
{
    return qobject_cast<DownloadWidget*>(ui->lstDownload->itemWidget(ui->lstDownload->item(index)));
}

void DownloadMgrWidget::onPageChanged(int page)
{
    if (page == lastPage)
        return;
    lastPage = page;
    const auto busy = showBusy();
    loadPage(page - 1);
}

void DownloadMgrWidget::onDownloadItemAdded(DownloadInfo info)
{
    SPDLOG_DEBUG("onDownloadItemAdded");
    liveTaskIds.insert(info.id);
    store([&info] { DbUtil::storage()->replace(toRecord(info)); });
    loadPage(ui->pagination->currentPage() - 1);
}

void DownloadMgrWidget::onTaskStatusChanged(DownloadInfo info)
{
    // The record follows its task whether or not its row is shown, so that a page
    // built later, or the next run, starts from the task's last state; a record the
    // user deleted or cleared stays gone. Progress reports are not stored.
    if (info.status != DOWNLOADING) {
        store([&info] {
            db::DownloadTask stored;
            if (!DbUtil::getById<db::DownloadTask>(info.id, stored))
                return;
            info = withKnownSizes(info, stored);
            if (info.status == REMOVED)
                DbUtil::storage()->remove<db::DownloadTask>(info.id);
            else
                DbUtil::storage()->replace(toRecord(info));
        });
    }
    for (int i = 0; i < rowCount(); ++i) {
        DownloadWidget* row = rowAt(i);
        if (!row || row->downloadInfo().id != info.id)
            continue;
        if (info.status == REMOVED) {
            delete ui->lstDownload->takeItem(i);
            const auto busy = showBusy();
            loadPage(ui->pagination->currentPage() - 1);
            return;
        }
        row->setInfo(info);
        return;
    }
}

void DownloadMgrWidget::getCheckedTasks(std::vector<DownloadInfo>& tasks)
{
    for (int i = 0; i < rowCount(); ++i) {
        if (DownloadWidget* row = rowAt(i); row && row->isChecked())
            tasks.push_back(row->downloadInfo());
    }
}

void DownloadMgrWidget::on_chkAll_stateChanged(int state)
{
    for (int i = 0; i < rowCount(); ++i) {
        if (DownloadWidget* row = rowAt(i))
            row->setChecked(state);
    }
}

void DownloadMgrWidget::on_btnStart_clicked()
{
    // A resume may wait for the service while the list is rebuilt: rows are held
    // through guarded pointers.
    std::vector<QPointer<DownloadWidget>> startable;
    for (int i = 0; i < rowCount(); ++i) {
        DownloadWidget* row = rowAt(i);
        const int status = row ? row->downloadInfo().status : REMOVED;
        if (row && row->isChecked() && (status == PAUSE || status == FAILED))
            startable.emplace_back(row);
    }
    if (startable.empty()) {
        tellNothingToDo(rowTicked(), tr("勾选的任务中没有已暂停或失败的任务"));
        return;
    }
    for (const auto& row : startable) {
        if (row)
            row->resume();
    }
}

void DownloadMgrWidget::on_btnPause_clicked()
{
    std::vector<DownloadInfo> checked;
    getCheckedTasks(checked);
    std::erase_if(checked, [](const DownloadInfo& info) { return !DownloadWidget::canPause(info.status); });
    if (checked.empty()) {
        tellNothingToDo(rowTicked(), tr("勾选的任务中没有等待或正在下载的任务"));
        return;
    }
    for (const DownloadInfo& info : checked) {
        if (OvUtil::downloadMgr)
            OvUtil::downloadMgr->pauseTask(static_cast<int>(info.id));
    }
}

void DownloadMgrWidget::on_btnRemove_clicked()
{
    std::vector<DownloadInfo> checked;
    getCheckedTasks(checked);
    if (checked.empty()) {
        tellNothingToDo(false, {});
        return;
    }
    std::vector<int64_t> ids;
    for (const DownloadInfo& info : checked)
        ids.push_back(info.id);
    ui->chkAll->setChecked(false);
    removeDownloads(ids);
}

void DownloadMgrWidget::removeDownloads(const std::vector<int64_t>& ids)
{
    bool allGone = true;
    for (const int64_t id : ids) {
        const bool recordGone = store([id] { DbUtil::storage()->remove<db::DownloadTask>(id); });
        allGone = allGone && recordGone;
        if (recordGone && OvUtil::downloadMgr)
            OvUtil::downloadMgr->removeTask(static_cast<int>(id));
    }
    {
        const auto busy = showBusy();
        loadPage(ui->pagination->currentPage() - 1);
    }
    if (allGone)
        AppUtil2::success(tr("删除成功"));
}

bool DownloadMgrWidget::rowTicked() const
{
    for (int i = 0; i < rowCount(); ++i) {
        if (DownloadWidget* row = rowAt(i); row && row->isChecked())
            return true;
    }
    return false;
}

void DownloadMgrWidget::tellNothingToDo(bool ticked, const QString& noneFits)
{
    AppUtil2::warning(ticked ? noneFits : tr("请先勾选下载任务"), this);
}

void DownloadMgrWidget::on_btnClear_clicked()
{
    if (rowCount() == 0) {
        AppUtil2::warning(tr("没有可以清空的下载记录"), this);
        return;
    }
    if (!MessageBox2::confirm(this, tr("确认清空下载记录？未完成的下载会保留在列表中。")))
        return;
    const auto busy = showBusy();
    // The record of an unfinished download is the only way to resume it or to remove
    // the files it has written: only the records of downloads that ended go.
    std::vector<db::DownloadTask> rows;
    if (!readStored([&rows] { DbUtil::getAll(rows); }))
        return;
    std::vector<int64_t> ended;
    for (const db::DownloadTask& row : rows) {
        const int status = shownInfo(row).status;
        if (status == FINISHED || status == REMOVED)
            ended.push_back(row.id);
    }
    store([&ended] {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (const int64_t id : ended)
            storage->remove<db::DownloadTask>(id);
        transaction.commit();
    });
    loadPage(0);
}

void DownloadMgrWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
}
