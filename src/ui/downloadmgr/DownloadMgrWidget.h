#pragma once

#include "db/DownloadTask.h"
#include "utils/DownloadTypes.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class DownloadWidget;
class LoadingWidget2;

namespace Ui {
class DownloadMgrWidget;
}

// The download page: the download tasks ten to a page, newest first, one
// DownloadWidget per task of the page shown, and a header acting on the ticked
// rows. The page keeps the table "DownloadTask": a task's row is stored when the
// task is added and on its later reports (progress reports aside), shown or not,
// and deleted on removal; the first time the page is shown and the table can be
// read, it hands the stored rows of earlier runs back to the download manager,
// unfinished ones paused. A row shows the live state of its task. A table that
// cannot be read leaves the rows shown as they were, and the page says why.
//
// GUI thread only. The manager's reports arrive queued, also when it emits them on
// the GUI thread, so they are handled after the call that caused them returned.
class DownloadMgrWidget : public QWidget {
    Q_OBJECT

public:
    explicit DownloadMgrWidget(QWidget* parent = nullptr);
    ~DownloadMgrWidget() override;

    // The restore of stored rows, the first time only.
    void initIfNeed();
    // Shows page index (0-based; a page past the last shows the last).
    void loadPage(int index);

    static db::DownloadTask toRecord(const DownloadInfo& info);
    static DownloadInfo toDownloadInfo(const db::DownloadTask& row);

public slots:
    void onDownloadItemAdded(DownloadInfo info);
    // Appends the report of every ticked row, in list order.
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
    void addItem(const DownloadInfo& info);
    // Empties the list and shows the stored rows of page index.
    void showRows(int index);
    // Puts the pager back on the page whose rows are shown, after a page could not be read.
    void showPageOfRows();
    // Runs a read of the stored rows. When the library fails, the rows shown stay
    // and the user is told why, each time, in words; false then.
    bool readStored(const std::function<void()>& read);
    // Runs a write of the stored rows (and the reads it needs). A failure of the
    // library file is told, once for its cause, and what called goes on: the rows
    // show their tasks whether or not their records could follow.
    static void store(const std::function<void()>& write);
    // What a stored row shows: its task's state, reason and progress when the
    // download manager holds the task, else the record as stored.
    static DownloadInfo shownInfo(const db::DownloadTask& row);
    bool rowTicked() const;
    // A header button with nothing to act on says why: no row is ticked, or none of
    // the ticked rows is one it acts on (noneFits).
    void tellNothingToDo(bool ticked, const QString& noneFits);
    int rowCount() const;
    DownloadWidget* rowAt(int index) const;
    std::unique_ptr<LoadingWidget2> showBusy();

    Ui::DownloadMgrWidget* ui;
    int lastPage = -1;
    int rowsPage = 0;  // the page (0-based) whose rows are shown
    bool firstShow = true;
    // Tasks the manager reported added in this run: their stored rows are live
    // already and are not restored a second time.
    std::set<int64_t> liveTaskIds;
};
