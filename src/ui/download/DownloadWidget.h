#pragma once

#include "utils/DownloadTypes.h"

#include <QWidget>

#include <cstdint>

class QLabel;

namespace Ui {
class DownloadWidget;
}

// One row of the download page: a task's icon, name, sizes, elapsed time, speed or
// state, progress, its tick and its buttons (pause, resume or retry; run; remove). It
// shows the last report handed to setInfo and acts on its own task, by task id.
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
    // The tick changed, by the user or by setChecked.
    void tickChanged(int64_t id, bool ticked);
    // What the row shows changed what it needs: its least width now (minimumSizeHint).
    void leastWidthChanged(int width);

public slots:
    // Starts the row's own task again (downloadresume::resume).
    void resume();

private slots:
    void on_btnPause_clicked();
    void on_btnRemove_clicked();
    void on_btnRun_clicked();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showStatus();
    void showProgress();
    // The width the icon takes with its gap.
    int iconRoom() const;
    // Shows the icon where the row has room for it beside what else it shows.
    void fitIcon();

    Ui::DownloadWidget* ui;
    DownloadInfo info;
};
