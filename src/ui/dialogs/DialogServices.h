#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

// What the common dialogs take from the application core. The core sets these
// once at start-up, before any dialog opens; an unset service does nothing (no
// toast) and rounding leaves the picture as it is.
struct DialogServices {
    // A short information toast over the main window.
    std::function<void(const QString& text)> infoToast;
    // The picture drawn into a label of the given size with rounded corners.
    std::function<QPixmap(const QPixmap& src, QSize size, int radius)> roundedPixmap;
    // Base address of the client API (scheme, host and port, no trailing '/').
    QString clientApiBaseUrl;
};

// The one set of services; GUI thread only.
DialogServices& dialogServices();
