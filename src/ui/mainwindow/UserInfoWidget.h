#pragma once

#include <QFrame>

namespace Ui {
class UserInfoWidget;
}

// The user popup under the main window's avatar button: the device identifier as
// the user name with a copy button, and the entries that open the settings, the
// buy-gamepad QR code, feedback, the contact information, Qt's About box, the About
// box and the help page. A popup window of its own (Qt::Popup, so that every
// platform places it where asked); Tab goes through its entries and Enter opens one.
// It hides when the focus leaves it and its entries, on Escape and before an entry
// runs. GUI thread only.
class UserInfoWidget : public QFrame {
    Q_OBJECT

public:
    explicit UserInfoWidget(QWidget* parent);
    ~UserInfoWidget() override;

    // Shows the device identifier and the popup, sized to its contents.
    void refresh();

public slots:
    // The settings dialog, modal over the main window (also Ctrl+Alt+S).
    void on_btnSetting_clicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnBuyHandShank_clicked();
    void on_btnFeedback_clicked();
    void on_btnContactUs_clicked();
    void on_btnAboutQT_clicked();
    void on_btnAbout_clicked();
    void on_btnHelp_clicked();
    void on_tbCopyUsername_clicked();

private:
    void init();

    Ui::UserInfoWidget* ui;
    QWidget* dialogParent;  // the main window: every dialog and the busy overlay go over it
};
