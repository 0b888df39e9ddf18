#include "x11_input.h"

#include "support/wait.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace x11input {

namespace {

Display* display()
{
    static Display* const shared = XOpenDisplay(nullptr);
    return shared;
}

Atom atom(const char* name)
{
    return XInternAtom(display(), name, False);
}

// True when the window has the property.
bool hasProperty(Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display(), window, property, 0, 1, False, AnyPropertyType, &type, &format,
                                          &items, &after, &data);
    if (data)
        XFree(data);
    return status == Success && items > 0;
}

// Asks the window manager for the frame of a window of our own that it never
// manages (_NET_REQUEST_FRAME_EXTENTS) and waits for the answer: the window manager
// handles what reaches it in order, so by then it has handled every event and
// request the server gave it before, this process's Qt's included.
void syncWithWindowManager()
{
    static const Window probe = XCreateSimpleWindow(display(), DefaultRootWindow(display()), 0, 0, 1, 1, 0, 0, 0);
    const Atom extents = atom("_NET_FRAME_EXTENTS");
    XDeleteProperty(display(), probe, extents);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = atom("_NET_REQUEST_FRAME_EXTENTS");
    request.xclient.format = 32;
    XSendEvent(display(), DefaultRootWindow(display()), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XSync(display(), False);
    testsupport::waitFor([&] { return hasProperty(probe, extents); });
}

void fakeButton(Button button, bool down)
{
    XTestFakeButtonEvent(display(), button, down ? True : False, CurrentTime);
    sync();
}

} // namespace

bool available()
{
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    return display() && XTestQueryExtension(display(), &event, &error, &major, &minor);
}

bool waitForWindowManager()
{
    const Atom check = atom("_NET_SUPPORTING_WM_CHECK");
    return testsupport::waitFor([&] { return hasProperty(DefaultRootWindow(display()), check); });
}

// Qt reads what the server sent it and sends what it makes of it (a move or resize
// it hands to the window manager), the window manager handles both, and Qt reads the
// window manager's answer.
void sync()
{
    XSync(display(), False);
    QGuiApplication::sync();
    syncWithWindowManager();
    QGuiApplication::sync();
}

bool isManaged(unsigned long window)
{
    // The window manager sets WM_STATE on the windows it manages; the first value is
    // the state, 1 for a shown (normal) window.
    const Atom state = atom("WM_STATE");
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    const int status =
        XGetWindowProperty(display(), window, state, 0, 1, False, state, &type, &format, &items, &after, &data);
    const bool normal = status == Success && items > 0 && format == 32 && reinterpret_cast<long*>(data)[0] == 1;
    if (data)
        XFree(data);
    return normal;
}

void moveTo(QPoint global)
{
    XTestFakeMotionEvent(display(), -1, global.x(), global.y(), CurrentTime);
    sync();
}

void press(QPoint global, Button button)
{
    moveTo(global);
    fakeButton(button, true);
}

void release(QPoint global, Button button)
{
    moveTo(global);
    fakeButton(button, false);
}

void click(QPoint global, Button button)
{
    press(global, button);
    release(global, button);
}

void drag(QPoint from, QPoint to)
{
    press(from);
    constexpr int kSteps = 10;
    for (int step = 1; step <= kSteps; ++step)
        moveTo(from + (to - from) * step / kSteps);
    release(to);
}

void doubleClick(QPoint global)
{
    moveTo(global);
    // Sent at once: the server stamps the four events close together, however busy
    // the machine is, so they make a double-click.
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(display(), Left, True, CurrentTime);
        XTestFakeButtonEvent(display(), Left, False, CurrentTime);
    }
    sync();
}

QPoint topLeftOf(unsigned long window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    return {x, y};
}

} // namespace x11input
