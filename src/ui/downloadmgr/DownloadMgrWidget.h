#pragma once

#include "db/DownloadTask.h"
#include "ui/downloadmgr/DownloadRows.h"
#include "utils/DownloadTypes.h"

#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class DownloadWidget;
class LoadingWidget2;

namespace Ui {
class DownloadMgrWidget;
}

// The download page: every download, newest first, ten rows to a page with a
// DownloadWidget for each row of the page shown, and a header acting on the ticked
// rows wherever they are in the list (全选 ticks them all). The page keeps the table
// "DownloadTask": a task's row is stored when the task is added and on its later
// reports (progress reports aside), shown or not, and deleted on removal. The list
// (DownloadRows) holds every record as stored, so paging, ticking and the header
// read no table.
//
// The first showing reads the table off the GUI thread (StoredDownloads), behind the
// busy overlay while the window answers, and hands the rows of earlier runs back to
// the download manager, unfinished ones paused; a quit meanwhile stops the read at
// the next row. A table that cannot be read is told, and read again at the next
// showing. A row shows the live state of its task.
//
// GUI thread only. The manager's reports arrive queued, also when it emits them on
// the GUI thread, so they are handled after the call that caused them returned.
class DownloadMgrWidget : public QWidget {
    Q_OBJECT

public:
    explicit DownloadMgrWidget(QWidget* parent = nullptr);
    // Stores the records kept and not yet stored.
    ~DownloadMgrWidget() override;

    // Reads the list, the first time only (and after a read that failed).
    void initIfNeed();
    // Shows page index (0-based; a page past the last shows the last).
    void loadPage(int index);
    // True while the list is being read.
    bool loading() const { return loadCancelled != nullptr; }

    static db::DownloadTask toRecord(const DownloadInfo& info);
    static DownloadInfo toDownloadInfo(const db::DownloadTask& row);

public slots:
    void onDownloadItemAdded(DownloadInfo info);
    // Appends what every ticked row of the list shows, in list order.
    void getCheckedTasks(std::vector<DownloadInfo>& tasks);

private slots:
    void onTaskStatusChanged(DownloadInfo info);
    void on_btnRemove_clicked();
    void on_btnStart_clicked();
    void on_btnPause_clicked();
    void on_chkAll_stateChanged(int state);
    void on_btnClear_clicked();
    void onPageChanged(int page);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct Loaded;

    // Takes the rows the read brought: the list, the tasks of earlier runs for the
    // manager, and what changed while they were read.
    void showLoaded(Loaded& loaded);
    // Builds the rows of page index, the pager on it.
    void showRows(int index);
    void addItem(const DownloadInfo& info, bool ticked);
    // The record as the list now holds it; stored (replaced) once the reports of the
    // moment are handled, together with the others kept meanwhile, so that a burst of
    // thousands of reports (全选 and 开始) is one write. While the list is read, kept
    // to be laid over what the read brings.
    void keepRecord(const db::DownloadTask& record);
    void storeRecords();
    // The records of the ids leave the list, and their unstored changes with them;
    // their stored rows were deleted.
    void forgetRecords(const std::vector<int64_t>& ids);
    // Runs a write of the stored rows. A failure of the library file is told, once
    // for its cause, and what called goes on: the rows show their tasks whether or not
    // their records could follow. False when the write failed.
    static bool store(const std::function<void()>& write);
    // Deletes the records of the downloads ids and then their tasks (and the files
    // they wrote); a download whose record cannot be deleted keeps its task, as it
    // would come back at the next start. Says 删除成功 only when every one went.
    void removeDownloads(const std::vector<int64_t>& ids);
    // A library game or emulator was deleted: every row of it shows REMOVED, and its
    // record says so too. The download manager is not told.
    void markRemoved(int itemType, int64_t dbId);
    // What a row shows: its task's state, reason and progress when the download
    // manager holds the task, else the record as stored.
    static DownloadInfo shownInfo(const db::DownloadTask& row);
    // The ticked records that a header button acts on, by their task's status now (all
    // of them without fits); valid until the list changes.
    std::vector<const db::DownloadTask*> tickedWith(bool (*fits)(int status)) const;
    // A header button with nothing to act on says why: no row is ticked, or none of
    // the ticked rows is one it acts on (noneFits).
    void tellNothingToDo(bool ticked, const QString& noneFits);
    void onRowTicked(int64_t id, bool ticked);
    // 全选 as the list stands: on when every row is ticked.
    void showAllTicked();
    int rowCount() const;
    DownloadWidget* rowAt(int index) const;
    DownloadWidget* shownRow(int64_t id) const;
    std::unique_ptr<LoadingWidget2> showBusy();

    Ui::DownloadMgrWidget* ui;
    DownloadRows rows;
    int lastPage = -1;
    int rowsPage = 0;  // the page (0-based) whose rows are shown
    bool firstShow = true;
    // Set while the list is read: the read stops once it is true.
    std::shared_ptr<std::atomic<bool>> loadCancelled;
    std::unique_ptr<LoadingWidget2> loadOverlay;
    // Records written while the list is read, by id (none: deleted).
    std::map<int64_t, std::optional<db::DownloadTask>> writtenWhileLoading;
    // Records kept and not yet stored, by id.
    std::map<int64_t, db::DownloadTask> unstored;
};
