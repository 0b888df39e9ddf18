#pragma once

#include "db/Emulator.h"
#include "ui/basedialog/BaseDialog.h"
#include "utils/DownloadTypes.h"
#include "utils/web/apifox/Module.h"

#include <memory>
#include <vector>

class LoadingWidget2;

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
// GUI thread only. The install states the two card lists show come from a pool
// job started when the dialog opens: it reads the Wine prefix's registry once for
// all cards, which takes a Wine start while a Windows program runs, so the lists
// show the busy overlay until its answer comes.
class SettingDialog : public BaseDialog {
    Q_OBJECT

public:
    // What the install checks found: the emulator rows (installed cleared for those
    // lacking system modules) and the modules with their status.
    struct InstallState {
        std::vector<db::Emulator> emulators;
        std::vector<apifox::Module> modules;
    };

    explicit SettingDialog(QWidget* parent);
    ~SettingDialog() override;

    // Saves, then closes. Every way of closing passes through it.
    void done(int r) override;
    void retranslate() override;
    // Shows why the download folder cannot be used below it (plain text), until a
    // folder is taken; nothing for an empty text.
    void showFolderProblem(const QString& problem);

private slots:
    void on_btnRoutine_clicked();
    void on_btnEmu_clicked();
    void on_btnPathChange_clicked();
    void on_btnPathOpen_clicked();
    void on_btnUpdate_clicked();
    void on_btnModule_clicked();
    void on_btnLicense_clicked();
    void on_stack_currentChanged(int index);
    void onTaskStatusChanged(DownloadInfo info);
    void on_bgLanguage_idClicked(int id);
    void on_bgTheme_idClicked(int id);

private:
    void loadSettings();
    void saveIni();
    // Checks the folder of the path field and keeps it as RomPath only when it can be
    // made and the folders of imported games can be made in it; otherwise the last
    // good folder stays, the field shows it again and a toast says why
    // (OvUtil::makeLocalGameDirs). True when the folder was taken.
    bool saveRomPath();
    // Writes or removes the auto-start entry as the setting Startup says.
    void saveStartup();
    // Asks whether to restart now; on Ok closes the dialog and restarts the program.
    void askRestart(const QString& question);
    // Once per dialog: reads the emulator rows and the module registry and starts
    // their install checks.
    void startInstallChecks();
    // Fills both card lists, the modules first, a few cards at a time (addCards):
    // a card takes milliseconds to build, and a thousand of them held the window
    // for seconds.
    void showInstallState(InstallState state);
    // Adds the next few cards of cardsToAdd and, while some are left, comes back once
    // the events waiting meanwhile are handled.
    void addCards();

    Ui::SettingDialog* ui;
    bool checksStarted = false;
    std::unique_ptr<LoadingWidget2> emuChecking;
    std::unique_ptr<LoadingWidget2> moduleChecking;
    // The cards still to add, the first of each list next.
    InstallState cardsToAdd;
    std::size_t emulatorsAdded = 0;
    std::size_t modulesAdded = 0;
};
