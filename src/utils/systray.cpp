/*
 * Sets up the main window's tray icon with a two-entry menu and routes what happens to it. A click
 * on the icon, a click on a balloon message and the menu's show entry all restore the window. The
 * quit entry only emits quitAsked.
 */
#include "utils/systray.h"

#include <QIcon>
#include <QMenu>
#include <QWidget>

#include <spdlog/spdlog.h>

Systray::Systray(QWidget* mainWindow)
    : QSystemTrayIcon(mainWindow)
    , window(mainWindow)
    , menu(new QMenu(mainWindow))
{
    setToolTip(QStringLiteral("Orvane"));
    setIcon(QIcon(QStringLiteral(":/orvane.ico")));
    connect(this, &QSystemTrayIcon::activated, this, &Systray::onIconActivated);
    connect(this, &QSystemTrayIcon::messageClicked, this, &Systray::showWindow);
    spdlog::debug("Systray init");

    connect(menu->addAction(tr("显示")), &QAction::triggered, this, &Systray::showWindow);
    connect(menu->addAction(tr("退出")), &QAction::triggered, this, &Systray::quitAsked);
    // The desktop opens the menu on a right click itself.
    setContextMenu(menu);
    show();
}

bool Systray::hideWindow()
{
    // The tray is checked again on every call, so the outcome follows the desktop as it is at that
    // moment.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        window->hide();
        return true;
    }
    window->showMinimized();
    return false;
}

void Systray::onIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    // Only a plain click restores the window. Double clicks, middle clicks and context requests
    // are ignored here.
    if (reason == QSystemTrayIcon::Trigger)
        showWindow();
}

void Systray::showWindow()
{
    window->activateWindow();
    window->showNormal();
}
