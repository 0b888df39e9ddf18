#include "NativePosition.h"

#include <QGuiApplication>
#include <QWindow>

// Xlib's macros clash with Qt's names: it comes after every Qt header.
#include <xlib/xlib_library.h>

namespace frameless {

std::optional<QPoint> nativeTopLeft(QWindow* window)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display() || !window || !window->handle())
        return std::nullopt;
    // Qt has libX11 mapped whenever it runs on an X display.
    const xlib::X11Library* xlib = xlib::x11();
    if (!xlib)
        return std::nullopt;
    Display* display = x11->display();
    int x = 0;
    int y = 0;
    ::Window child = 0;
    if (!xlib->translateCoordinates(display, static_cast<::Window>(window->winId()), DefaultRootWindow(display), 0,
                                    0, &x, &y, &child))
        return std::nullopt;
    const qreal ratio = window->devicePixelRatio();
    return QPoint(qRound(x / ratio), qRound(y / ratio));
}

} // namespace frameless
