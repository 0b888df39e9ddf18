#pragma once

#include "ui/loading/CbTask.h"

#include <QPointer>
#include <QWidget>

#include <atomic>

namespace Ui {
class LoadingWidget;
}

// Stands in for a target widget while a loader runs on a worker thread: it takes
// the target's place in its layout with a spinner, gives the place back when the
// loader answers 200, and otherwise shows the failure text with a retry button.
// The GUI thread waits for the loader in a local event loop, so everything else
// keeps running meanwhile (and showLoading's caller must expect re-entrance).
class LoadingWidget : public QWidget {
    Q_OBJECT
public:
    LoadingWidget(QWidget* target, QWidget* parent);
    ~LoadingWidget() override;

public slots:
    // Takes the target's place at once and runs loader once the caller is back in
    // the event loop; ignored without a target.
    void showLoading(CbTask loader);

protected:
    void changeEvent(QEvent* event) override;

private:
    enum State { Loading = 0, Failed = 1 };

    void load();
    void setState(int state, const QString& text);
    void coverTarget();
    void uncoverTarget();

    Ui::LoadingWidget* ui;
    std::atomic<bool> loaded{false};
    QPointer<QWidget> target;
    CbTask loader;
};
