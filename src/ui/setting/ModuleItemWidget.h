#pragma once

#include "utils/web/apifox/Module.h"

#include <QWidget>

#include <cstdint>

class ProgressButton;

namespace Ui {
class ModuleItemWidget;
}

// The card of one system module on the settings dialog's component page: name,
// description and install state, with a button that downloads and installs the
// module through the download manager (following its task).
//
// GUI thread only. The status values are ModuleStatus's (0 not installed,
// 1 installing, 2 installed).
class ModuleItemWidget : public QWidget {
    Q_OBJECT

public:
    ModuleItemWidget(apifox::Module module, QWidget* parent);
    ~ModuleItemWidget() override;

    void updateView();
    // The look of the status: installed disables the button.
    void setStatus(int64_t status);
    ProgressButton* installButton() const;
    // The download task the button follows, 0 when none.
    int taskId() const;

signals:
    // The settings dialog emits it when the card's task finished.
    void installFinished();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnInstall_clicked();
    void onInstallFinished();

private:
    apifox::Module module;
    Ui::ModuleItemWidget* ui;
};
