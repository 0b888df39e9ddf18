#pragma once

#include <QString>

#include <functional>

// What the common dialogs take from the application core. The core sets these
// once at start-up, before any dialog opens; an unset service does nothing (no
// toast).
struct DialogServices {
    // A short information toast over the main window.
    std::function<void(const QString& text)> infoToast;
    // Base address of the client API (scheme, host and port, no trailing '/').
    QString clientApiBaseUrl;
    // The current download folder, where the file and folder choosers open.
    std::function<QString()> downloadFolder;
};

// The one set of services; GUI thread only.
DialogServices& dialogServices();
