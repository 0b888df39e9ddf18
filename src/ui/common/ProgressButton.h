#pragma once

#include "utils/DownloadTypes.h"
#include "widgetkit/QProgressButton.h"

#include <QString>

#include <cstdint>
#include <memory>

// The get and launch button of a game tile, the game information dialog, the
// emulator and module cards and the update dialog. It follows one download task,
// recognised by the library id and item type of the task's first item, shows the
// task's status as its text and its progress as the fill, and pauses, resumes or
// removes that task when clicked. While it follows no task (taskId() == 0) a click
// is left to its owner, whose handler runs after the button's own.
//
// Its own target is the one setTarget gave (else the first task started on it). A
// task of another object handed to start() (the emulator a game needs before it
// can start) is followed until it ends; then the button follows its own target
// again. When a followed task ends, the button shows its idle or done text and
// emits taskEnded(), so that an owner that knows its object's state better (a game
// may be installed although its task failed) can show that instead.
//
// GUI thread only. The button owns no task: it keeps only the task's id.
class ProgressButton : public QProgressButton {
    Q_OBJECT

public:
    explicit ProgressButton(QWidget* parent = nullptr);

    // The button's own target, followed from now on.
    void setTarget(int id, int type);
    // Texts shown after a failure or removal and after the task finished. They do
    // not change the text shown now.
    void setIdleText(const QString& text) { idleText_ = text; }
    void setDoneText(const QString& text) { doneText_ = text; }

    int taskId() const { return static_cast<int>(taskId_); }
    int targetId() const { return targetId_; }
    int targetType() const { return targetType_; }

    // Follows the task and hands it to the download manager. A null task or a task
    // without items does nothing; a button that already follows a task logs and
    // leaves the task alone.
    void start(std::shared_ptr<DownloadTask> task);

signals:
    // The followed task finished, failed or was removed; the button follows its own
    // target again.
    void taskEnded();

public slots:
    void onTaskStatusChanged(DownloadInfo info);
    void onClicked();

private:
    void endTask();

    int targetId_ = 0;
    int targetType_ = 0;
    int ownId_ = 0;
    int ownType_ = 0;
    int64_t taskId_ = 0;
    QString doneText_;
    QString idleText_;
};
