#include "frameless/Compositing.h"

#include <QByteArray>
#include <QGuiApplication>

// Xlib's macros clash with Qt's names: it comes after every Qt header.
#include <xlib/xlib_library.h>

namespace frameless {

bool compositingActive()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // Qt has libX11 mapped whenever it runs on an X display.
    const xlib::X11Library* xlib = x11 && x11->display() ? xlib::x11() : nullptr;
    if (!xlib)
        return true;
    Display* display = x11->display();
    const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(display));
    const Atom atom = xlib->internAtom(display, selection.constData(), False);
    return xlib->getSelectionOwner(display, atom) != None;
}

} // namespace frameless
