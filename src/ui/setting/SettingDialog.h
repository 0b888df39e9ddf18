#pragma once

#include "ui/basedialog/BaseDialog.h"
#include "utils/DownloadTypes.h"

namespace Ui {
class SettingDialog;
}

// The settings dialog: the general page (start with the session, closing, control
// mode, language, download folder, update check, theme), the emulator cards, the
// system-module cards and the open-source notices. It edits OvUtil::config in place
// and saves it whenever it closes and before each switch to a list or notices page.
// A new language or theme, once confirmed, closes it and restarts the program
// (exit code 773).
//
// GUI thread only.
class SettingDialog : public BaseDialog {
    Q_OBJECT

public:
    explicit SettingDialog(QWidget* parent);
    ~SettingDialog() override;

    // Saves, then closes. Every way of closing passes through it.
    void done(int r) override;
    void retranslate() override;

private slots:
    void on_btnRoutine_clicked();
    void on_btnEmu_clicked();
    void on_btnPathChange_clicked();
    void on_btnPathOpen_clicked();
    void on_btnUpdate_clicked();
    void on_btnModule_clicked();
    void on_btnLicense_clicked();
    void initEmuViewIfNeed();
    void initModuleViewIfNeed();
    void on_stack_currentChanged(int index);
    void onTaskStatusChanged(DownloadInfo info);
    void on_bgLanguage_idClicked(int id);
    void on_bgTheme_idClicked(int id);

private:
    void loadSettings();
    void saveIni();
    // Checks the folder of the path field and keeps it as RomPath only when it can be
    // made and the folders of imported games can be made in it; otherwise the last
    // good folder stays, the field shows it again and a toast says why. True when the
    // folder was taken.
    bool saveRomPath();
    // Writes or removes the auto-start entry as the setting Startup says.
    void saveStartup();
    // Asks whether to restart now; on Ok closes the dialog and restarts the program.
    void askRestart(const QString& question);

    Ui::SettingDialog* ui;
    bool emuViewInited = false;
    bool moduleViewInited = false;
};
