#pragma once

#include <QSystemTrayIcon>

class QMenu;
class QWidget;

// The main window's icon in the notification area. A click brings the window
// back; its menu offers "show" and "quit". The quit is the main window's to carry
// out (quitAsked), as every end of the program is.
class Systray : public QSystemTrayIcon {
    Q_OBJECT

public:
    // The icon belongs to mainWindow and is shown at once.
    explicit Systray(QWidget* mainWindow);

    // Takes the main window off the screen: hidden into the tray, or minimised
    // where the desktop has no tray, since a hidden window could not be
    // brought back there. Returns whether it went into the tray (only then is
    // a balloon message worth showing).
    bool hideWindow();

signals:
    // The menu's "退出" was chosen.
    void quitAsked();

public slots:
    void onIconActivated(QSystemTrayIcon::ActivationReason reason);

private:
    void showWindow();

    QWidget* window;
    QMenu* menu;  // also the icon's context menu
};
