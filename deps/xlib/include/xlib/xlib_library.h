#pragma once

// Xlib's macros clash with Qt's names: include this after every Qt header.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

// The Xlib and XTest functions the program calls, from libX11 and libXtst loaded
// on first use rather than with the program. On an X11 desktop Qt has libX11
// mapped already; XTest and the libraries it pulls in are needed only to press a
// key in an emulator's window, and neither is needed at all without X11.
// Thread-safe; each loader keeps its library for the process.
namespace xlib {

struct X11Library {
    decltype(&::XCloseDisplay) closeDisplay;
    decltype(&::XFetchName) fetchName;
    decltype(&::XFlush) flush;
    decltype(&::XFree) free;
    decltype(&::XGetClassHint) getClassHint;
    decltype(&::XGetSelectionOwner) getSelectionOwner;
    decltype(&::XGetWindowAttributes) getWindowAttributes;
    decltype(&::XGetWindowProperty) getWindowProperty;
    decltype(&::XIconifyWindow) iconifyWindow;
    decltype(&::XInternAtom) internAtom;
    decltype(&::XKeysymToKeycode) keysymToKeycode;
    decltype(&::XOpenDisplay) openDisplay;
    decltype(&::XQueryTree) queryTree;
    decltype(&::XRaiseWindow) raiseWindow;
    decltype(&::XSendEvent) sendEvent;
    decltype(&::XSetErrorHandler) setErrorHandler;
    decltype(&::XSetInputFocus) setInputFocus;
    decltype(&::XTranslateCoordinates) translateCoordinates;
};

struct XTestLibrary {
    decltype(&::XTestFakeKeyEvent) fakeKeyEvent;
};

// libX11, or null (with a line on standard error) when it or one of its functions
// cannot be found.
const X11Library* x11();
// libXtst, likewise.
const XTestLibrary* xtest();

} // namespace xlib
