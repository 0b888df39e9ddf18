/*
 * Finds and acts on top-level X11 windows through xlib's libX11 and XTest wrappers, either of
 * which may be absent. Each public call opens its own display, holds it in a DisplayPtr and closes
 * it on return, so calls share no connection. Windows come from the window manager's client list
 * or else the root's children. They are matched by class, title or owning process, and a title
 * prefers _NET_WM_NAME over WM_NAME. Actions flush before the display closes so that their
 * requests are actually sent.
 */
#include "DesktopWindows.h"

#include <xlib/xlib_library.h>

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace desktop {

namespace {

constexpr std::chrono::milliseconds kShowLimit{3000};
constexpr std::chrono::milliseconds kShowPoll{20};

// libX11, once openDisplay opened a display with it.
const xlib::X11Library& x11()
{
    // Dereferenced without a check: it runs only with a display that openDisplay opened after
    // finding the library present.
    return *xlib::x11();
}

struct DisplayCloser {
    void operator()(Display* display) const { x11().closeDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A window can vanish between two requests; its errors must not end the
// program, as Xlib's default handler would.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

DisplayPtr openDisplay()
{
    const char* name = std::getenv("DISPLAY");
    // An unset or empty DISPLAY, or a missing libX11, ends here, so no X call is made without a
    // display.
    if (!name || !*name || !xlib::x11())
        return nullptr;
    // The handler returns 0, so an error such as BadWindow from a window that has just vanished is
    // ignored instead of ending the process.
    x11().setErrorHandler(ignoreError);
    return DisplayPtr(x11().openDisplay(nullptr));
}

// The windows the window manager lists, else the root's children.
std::vector<Window> topLevelWindows(Display* display)
{
    const Window root = DefaultRootWindow(display);
    std::vector<Window> windows;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const Atom clientList = x11().internAtom(display, "_NET_CLIENT_LIST", False);
    // Asks for up to 65536 items of _NET_CLIENT_LIST typed WINDOW; Xlib returns format-32 data as
    // an array of unsigned long, even on 64-bit hosts, which is why it is read that way.
    if (x11().getWindowProperty(display, root, clientList, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count,
                                &after, &data) == Success &&
        data && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        windows.assign(ids, ids + count);
    }
    if (data)
        x11().free(data);
    // An empty result, for example under a window manager without _NET_CLIENT_LIST, falls back to
    // the root's direct children.
    if (!windows.empty())
        return windows;
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int childCount = 0;
    if (x11().queryTree(display, root, &rootReturn, &parent, &children, &childCount) && children) {
        windows.assign(children, children + childCount);
        x11().free(children);
    }
    return windows;
}

std::string titleOf(Display* display, Window window)
{
    const Atom netName = x11().internAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = x11().internAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (x11().getWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                                &data) == Success &&
        data && format == 8) {
        title.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data)
        x11().free(data);
    // An empty or missing UTF-8 title falls back to the WM_NAME property.
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (x11().fetchName(display, window, &name) && name) {
        title = name;
        x11().free(name);
    }
    return title;
}

bool hasClass(Display* display, Window window, const std::string& windowClass)
{
    XClassHint hint{};
    if (!x11().getClassHint(display, window, &hint))
        return false;
    const bool match = (hint.res_class && windowClass == hint.res_class) || (hint.res_name && windowClass == hint.res_name);
    if (hint.res_name)
        x11().free(hint.res_name);
    if (hint.res_class)
        x11().free(hint.res_class);
    return match;
}

// The process that shows the window, as its _NET_WM_PID gives it; 0 when unknown.
long ownerOf(Display* display, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = 0;
    const Atom pidAtom = x11().internAtom(display, "_NET_WM_PID", False);
    if (x11().getWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                &data) == Success &&
        data && format == 32 && count == 1) {
        pid = static_cast<long>(*reinterpret_cast<const unsigned long*>(data));
    }
    if (data)
        x11().free(data);
    return pid;
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return x11().getWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// A Windows program's window is there, with its title, a moment before Wine shows
// it; until then it cannot take the keyboard. True once it is shown, false when it
// is not within a few seconds (or is gone).
bool waitUntilViewable(Display* display, Window window)
{
    // A 3000 ms limit polled every 20 ms gives about 150 checks before giving up.
    const auto deadline = std::chrono::steady_clock::now() + kShowLimit;
    while (!viewable(display, window)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kShowPoll);
    }
    return true;
}

void activate(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = x11().internAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: honoured even without a user action
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root with these masks so that the window manager, not the window itself,
    // receives the activation request.
    x11().sendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                    &event);
    // The window is also raised and focused directly, for when no window manager acts on the
    // message; RevertToParent moves focus to the parent if the window goes away.
    x11().raiseWindow(display, window);
    x11().setInputFocus(display, window, RevertToParent, CurrentTime);
}

} // namespace

WindowId findWindow(const std::string& windowClass, const std::string& title)
{
    const DisplayPtr display = openDisplay();
    if (!display)
        return 0;
    for (const Window window : topLevelWindows(display.get())) {
        // The title is read only for windows whose class passes; with both class and title empty,
        // the first listed window is returned.
        if ((windowClass.empty() || hasClass(display.get(), window, windowClass)) &&
            (title.empty() || titleOf(display.get(), window) == title))
            return window;
    }
    return 0;
}

WindowId findProcessWindow(int pid, const std::string& title)
{
    // A pid of zero or less skips opening a display, since no window can report such an owner.
    const DisplayPtr display = pid > 0 ? openDisplay() : nullptr;
    if (!display)
        return 0;
    for (const Window window : topLevelWindows(display.get())) {
        // Unlike in findWindow, an empty title is no wildcard here: it matches only windows that
        // have no title.
        if (ownerOf(display.get(), window) == pid && titleOf(display.get(), window) == title)
            return window;
    }
    return 0;
}

std::string windowTitle(WindowId window)
{
    const DisplayPtr display = openDisplay();
    return display && window ? titleOf(display.get(), window) : std::string();
}

bool isVisible(WindowId window)
{
    const DisplayPtr display = openDisplay();
    return display && window && viewable(display.get(), window);
}

void activateAndPressEscape(WindowId window)
{
    const DisplayPtr display = openDisplay();
    if (!display || !window || !waitUntilViewable(display.get(), window))
        return;
    activate(display.get(), window);
    const xlib::XTestLibrary* xtest = xlib::xtest();
    // Without XTest the window is still activated; only the key press is skipped.
    if (!xtest)
        return;
    // Press then release of this display's Escape keycode, then a flush so that both events reach
    // the server before the display closes.
    const KeyCode escape = x11().keysymToKeycode(display.get(), XK_Escape);
    xtest->fakeKeyEvent(display.get(), escape, True, CurrentTime);
    xtest->fakeKeyEvent(display.get(), escape, False, CurrentTime);
    x11().flush(display.get());
}

void bringToFront(WindowId window)
{
    const DisplayPtr display = openDisplay();
    if (!display || !window)
        return;
    activate(display.get(), window);
    x11().flush(display.get());
}

void minimize(WindowId window)
{
    const DisplayPtr display = openDisplay();
    if (!display || !window)
        return;
    x11().iconifyWindow(display.get(), window, DefaultScreen(display.get()));
    x11().flush(display.get());
}

} // namespace desktop
