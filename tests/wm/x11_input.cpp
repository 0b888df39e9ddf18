#include "x11_input.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace x11input {

namespace {

Display* display()
{
    static Display* const shared = XOpenDisplay(nullptr);
    return shared;
}

// Lets the server, the window manager and Qt see each step before the next.
void settle(int ms = 30)
{
    XSync(display(), False);
    x11input::waitUntil([] { return false; }, ms);
}

void fakeButton(Button button, bool down)
{
    XTestFakeButtonEvent(display(), button, down ? True : False, CurrentTime);
    settle();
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

bool waitForWindowManager(int ms)
{
    const Atom check = XInternAtom(display(), "_NET_SUPPORTING_WM_CHECK", False);
    return waitUntil(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long items = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            const int status = XGetWindowProperty(display(), DefaultRootWindow(display()), check, 0, 1, False,
                                                  AnyPropertyType, &type, &format, &items, &after, &data);
            if (data)
                XFree(data);
            return status == Success && items > 0;
        },
        ms);
}

void moveTo(QPoint global)
{
    XTestFakeMotionEvent(display(), -1, global.x(), global.y(), CurrentTime);
    settle();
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
    for (int step = 1; step <= kSteps; ++step) {
        moveTo(from + (to - from) * step / kSteps);
        // The first step starts a move or resize, which the window manager takes
        // over with a pointer grab of its own; a hand gives it that moment too.
        if (step == 1)
            settle(150);
    }
    release(to);
    settle(200);
}

void doubleClick(QPoint global)
{
    moveTo(global);
    for (int click = 0; click < 2; ++click) {
        XTestFakeButtonEvent(display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(display(), 1, False, CurrentTime);
        XSync(display(), False);
        QThread::msleep(40);
    }
    settle(200);
}

QPoint topLeftOf(unsigned long window)
{
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display(), window, DefaultRootWindow(display()), 0, 0, &x, &y, &child);
    return {x, y};
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (done())
            return true;
        QThread::msleep(5);
    }
    return done();
}

} // namespace x11input
