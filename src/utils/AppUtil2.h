#pragma once

#include "utils/FailureText.h"

#include <QCoreApplication>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class QUrl;
class QWidget;

// Small application services shared by the start-up chain and the pages.
class AppUtil2 {
    Q_DECLARE_TR_FUNCTIONS(AppUtil2)

public:
    // Toasts, callable from any thread: shown on the GUI thread over parent, or over
    // the main window when parent is null or gone by then (nothing without either),
    // in the Theme of that moment. error and warning tell a failure, never in blank
    // words (FailureText.h), and also log it at once.
    static void error(const FailureText& text, QWidget* parent = nullptr);
    static void warning(const FailureText& text, QWidget* parent = nullptr);
    static void info(const QString& text, QWidget* parent = nullptr);
    static void success(const QString& text, QWidget* parent = nullptr);

    // src scaled to twice size (aspect kept, then stretched to fill) and clipped to a
    // rounded rectangle of twice radius; a null src comes back unchanged.
    static QPixmap roundedPixmap(QPixmap src, QSize size, int radius);

    // Opens the address in the desktop's browser when it is a valid http(s) address
    // (addresses from the service open nothing else). When it opens nothing (another
    // kind of address, or no browser to hand it to) the error toast says which
    // address could not be opened, over parent as error() places it; false then.
    static bool openWebPage(const QUrl& url, QWidget* parent = nullptr);
    // Shows the folder in the desktop's file manager; when there is none to hand it
    // to, the error toast says which folder could not be opened. GUI thread.
    static bool openFolder(const QString& folder, QWidget* parent = nullptr);

    // The caption of a game's main button: "启动" for a game that can be launched
    // (id 0, installed, or imported), else "获取". Reads the library database.
    static QString gameActionText(uint64_t gameId);

    // Registers an anonymous account unless the settings already hold a Uid and a
    // Ticket; stores and saves what the service gave. 1 when both are set afterwards,
    // else 0 when the service left one empty or the request's failure code, with the
    // words in err (the client's, or that registering failed). Runs on
    // the start-up chain's thread (it waits for the request in a local event loop).
    static int registerUserIfNeed(std::shared_ptr<std::string> err);

    // This machine's identifier (decimal), made once per process from the machine's
    // identifiers and written to the settings file as User/DeviceId. Any thread.
    static std::wstring getDeviceId();
};
