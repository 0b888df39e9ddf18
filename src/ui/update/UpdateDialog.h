#pragma once

#include "ui/basedialog/BaseDialog.h"
#include "utils/DownloadTypes.h"
#include "utils/web/apifox/ServiceInfo.h"

namespace Ui {
class UpdateDialog;
}

// Offers a newer version of the program: its release notes (Markdown, in which markup
// shows as text and no picture is loaded), a box to skip that
// version in later automatic checks, and the button that downloads the installer
// through the download manager (following the task's progress), starts it when the
// download finished and then ends the program. The installer comes over verified
// https only. The dialog never accepts: it ends with reject() or with the program.
//
// GUI thread only.
class UpdateDialog : public BaseDialog {
    Q_OBJECT

public:
    UpdateDialog(apifox::UpdateInfo info, QWidget* parent);
    ~UpdateDialog() override;

    void retranslate() override;

private slots:
    // Starts the installer download when the button follows no task yet.
    void on_btnOk_clicked();
    // Starts the installer when its task finished; stays open with an error toast
    // when it cannot be started.
    void onTaskStatusChanged(DownloadInfo info);
    void on_cbSkipVersion_clicked();

private:
    Ui::UpdateDialog* ui;
    apifox::UpdateInfo info;
};
