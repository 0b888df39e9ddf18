#pragma once

#include "utils/DownloadTypes.h"

#include <QWidget>

#include <cstdint>

class QLabel;

namespace Ui {
class DownloadWidget;
}

// One row of the download page: a task's icon, name, sizes, elapsed time, speed or
// state, progress and its buttons (pause, resume or retry; run; remove). It shows
// the last report handed to setInfo and acts on the download manager by task id.
// A name or a failure's reason longer than the row has room for is cut with "…"
// and shown whole as the tool tip, and on a row narrower than the icon leaves room
// for (a small screen, a large scale) the icon gives way, so the row never needs
// more width than its buttons and a few characters. GUI thread only.
class DownloadWidget : public QWidget {
    Q_OBJECT

public:
    explicit DownloadWidget(QWidget* parent = nullptr);
    ~DownloadWidget() override;

    // Keeps a copy of the report and redraws the row from it.
    void setInfo(const DownloadInfo& info);
    const DownloadInfo& downloadInfo() const { return info; }

    bool isChecked() const;
    void setChecked(int state);
    QLabel* iconLabel() const;

    // A task waiting or downloading can be paused.
    static bool canPause(int status);

    // The least width leaves the icon out: it shows where the row has room for it.
    QSize minimumSizeHint() const override;

signals:
    // The row's 删除: the list removes the record and the task, and says how it went.
    void removeAsked(int64_t id);

public slots:
    // Starts the task again. A game task restored from an earlier run has no
    // addresses yet: they are asked for first, and the task is not started when
    // that fails.
    void resume();

private slots:
    void on_btnPause_clicked();
    void on_btnRemove_clicked();
    void on_btnRun_clicked();
    // A library game or emulator was deleted: its row shows REMOVED and its stored
    // record says so too. The download manager is not told.
    void onGameRemoved(uint64_t gameId);
    void onEmulatorRemoved(uint64_t emuId);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showStatus();
    void showProgress();
    void markRemoved();
    // The width the icon takes with its gap.
    int iconRoom() const;
    // Shows the icon where the row has room for it beside what else it shows.
    void fitIcon();

    Ui::DownloadWidget* ui;
    DownloadInfo info;
};
