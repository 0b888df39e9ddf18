#include "NativePosition.h"

#include <QGuiApplication>
#include <QWindow>

// Xlib's macros clash with Qt's names: it comes after every Qt header.
#include <X11/Xlib.h>

namespace frameless {

std::optional<QPoint> nativeTopLeft(QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || !window || !window->handle())
        return std::nullopt;
    Display* display = x11->display();
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!XTranslateCoordinates(display, static_cast<::Window>(window->winId()), DefaultRootWindow(display), 0, 0,
                               &x, &y, &child))
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    return QPoint(qRound(x / ratio), qRound(y / ratio));
}

} // namespace frameless
