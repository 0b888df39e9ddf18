#pragma once

#include "db/Emulator.h"

#include <QList>
#include <QWidget>

#include <optional>
#include <string>

namespace Ui {
class EmuItemWidget;
}

// The card of one library emulator on the settings dialog's emulator page: name,
// platform, version, description and install state; a download button (following the
// emulator's download task) while it is not installed, else buttons that reset the
// user's mappings, remove the emulator, open its folder and run the emulator itself
// so that the user can change its settings with the current control mode's
// configuration in place.
//
// GUI thread only. The settings run waits in a local event loop while a pool job runs
// the emulator; the card's tool buttons are disabled meanwhile.
class EmuItemWidget : public QWidget {
    Q_OBJECT

public:
    EmuItemWidget(db::Emulator emulator, QWidget* parent);
    ~EmuItemWidget() override;

    // The whole card from the row.
    void updateView();
    // The parts that follow the installed flag.
    void updateStatus();
    // Takes a new row and refreshes the installed-dependent parts only.
    void setEmulator(db::Emulator row);
    // The download task the button follows, 0 when none.
    int taskId() const;

    // The install folder of the row when its name is a plain folder name, so that the
    // folder lies strictly inside <data>/Emulator/<platform>; empty otherwise.
    static std::optional<std::wstring> ownFolder(const db::Emulator& row);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_tbReset_clicked();
    void on_tbRemove_clicked();
    void on_tbOpen_clicked();
    void on_tbSetting_clicked();
    void on_btnDownload_clicked();

private:
    // The buttons shown for an installed emulator.
    QList<QWidget*> toolButtons() const;
    void setToolsEnabled(bool enabled);

    Ui::EmuItemWidget* ui;
    db::Emulator emulator;
};
