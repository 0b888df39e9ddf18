/*
 * x11() and xtest() load libX11 and libXtst on their first call through helmkit::RuntimeLibrary
 * and resolve each needed function into a table of function pointers. The result is kept in a
 * function-local static. When the library or any function cannot be found, the loader's error goes
 * to standard error once, and the call returns null from then on.
 */
#include "xlib/xlib_library.h"

#include <helmkit/runtime_library.h>

#include <cstdio>
#include <optional>

namespace xlib {

namespace {

// The runtime names (sonames), as the program would have linked them.
constexpr const char* kX11Name = "libX11.so.6";
constexpr const char* kXTestName = "libXtst.so.6";

std::optional<X11Library> loadX11()
{
    helmkit::RuntimeLibrary library(kX11Name);
    // Value-initialised, so every pointer is null until it is resolved.
    X11Library x{};
    // The && chain stops at the first name that fails to resolve.
    const bool complete = library.loaded()
                          && library.resolve("XCloseDisplay", x.closeDisplay)
                          && library.resolve("XFetchName", x.fetchName)
                          && library.resolve("XFlush", x.flush)
                          && library.resolve("XFree", x.free)
                          && library.resolve("XGetClassHint", x.getClassHint)
                          && library.resolve("XGetSelectionOwner", x.getSelectionOwner)
                          && library.resolve("XGetWindowAttributes", x.getWindowAttributes)
                          && library.resolve("XGetWindowProperty", x.getWindowProperty)
                          && library.resolve("XIconifyWindow", x.iconifyWindow)
                          && library.resolve("XInternAtom", x.internAtom)
                          && library.resolve("XKeysymToKeycode", x.keysymToKeycode)
                          && library.resolve("XOpenDisplay", x.openDisplay)
                          && library.resolve("XQueryTree", x.queryTree)
                          && library.resolve("XRaiseWindow", x.raiseWindow)
                          && library.resolve("XSendEvent", x.sendEvent)
                          && library.resolve("XSetErrorHandler", x.setErrorHandler)
                          && library.resolve("XSetInputFocus", x.setInputFocus)
                          && library.resolve("XTranslateCoordinates", x.translateCoordinates);
    if (!complete) {
        std::fprintf(stderr, "xlib: %s\n", library.error().c_str());
        return std::nullopt;
    }
    return x;
}

std::optional<XTestLibrary> loadXTest()
{
    helmkit::RuntimeLibrary library(kXTestName);
    XTestLibrary x{};
    if (!library.loaded() || !library.resolve("XTestFakeKeyEvent", x.fakeKeyEvent)) {
        std::fprintf(stderr, "xlib: %s\n", library.error().c_str());
        return std::nullopt;
    }
    return x;
}

} // namespace

const X11Library* x11()
{
    // A function-local static: the load runs once, its initialisation is thread-safe, and a
    // failure is kept as well, so the load is never retried.
    static const std::optional<X11Library> library = loadX11();
    // The address of the stored table, valid for the rest of the process.
    return library ? &*library : nullptr;
}

const XTestLibrary* xtest()
{
    static const std::optional<XTestLibrary> library = loadXTest();
    return library ? &*library : nullptr;
}

} // namespace xlib
