/*
 * Decides whether a process's main window has drawn anything by comparing pixels read back from
 * the X server with a full-screen snapshot taken earlier. takeBackground must run first; until it
 * has, framePresent returns false. framePresent locates the window through windowOf, which scans
 * the top-level windows and their direct children for a matching _NET_WM_PID. It then reads up to
 * three one-pixel rows across that window and compares them with the snapshot. A temporary error
 * handler silences X errors from windows that vanish mid-query. The watch owns the snapshot and
 * frees it on retake and on destruction.
 */
#include "first_frame.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <optional>
#include <vector>

// Keeps the XImage type out of the header; null before takeBackground or when XGetImage fails.
struct FirstFrameWatch::Background {
    XImage* image = nullptr;
};

namespace {

// Narrower or lower windows are passed over as not the main one.
constexpr int kSmallestWindow = 200;

// Ignores the errors of windows that go while they are looked at.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

std::optional<pid_t> processOf(Display* display, Window window)
{
    // Interned only on the first call; later calls reuse it whatever display they pass.
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::optional<pid_t> pid;
    // Xlib returns format-32 data as longs, hence the cast; any other type, format or count leaves
    // pid empty.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    // Freed whenever Xlib set it, even when the property did not match.
    if (data)
        XFree(data);
    return pid;
}

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    // XQueryTree lists children bottom first in stacking order, so windowOf takes the lowest
    // match.
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        found.assign(children, children + count);
    if (children)
        XFree(children);
    return found;
}

// The process's first viewable top-level window large enough to be its main one,
// with its place on the screen.
std::optional<XRectangle> windowOf(Display* display, pid_t pid)
{
    const Window root = DefaultRootWindow(display);
    for (const Window top : childrenOf(display, root)) {
        XWindowAttributes frame{};
        // An unviewable frame is skipped together with its children.
        if (!XGetWindowAttributes(display, top, &frame) || frame.map_state != IsViewable)
            continue;
        // Under a window manager the program's window sits in a frame of its own.
        std::vector<Window> candidates{top};
        for (const Window inner : childrenOf(display, top))
            candidates.push_back(inner);
        for (const Window candidate : candidates) {
            XWindowAttributes attributes{};
            // The pid test comes first, so other processes' windows are rejected before their
            // attributes are read.
            if (processOf(display, candidate) != pid || !XGetWindowAttributes(display, candidate, &attributes)
                || attributes.map_state != IsViewable || attributes.width < kSmallestWindow
                || attributes.height < kSmallestWindow)
                continue;
            int x = 0;
            int y = 0;
            Window child = None;
            // Origin in root coordinates, where the snapshot's pixels lie.
            XTranslateCoordinates(display, candidate, root, 0, 0, &x, &y, &child);
            return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(attributes.width),
                              static_cast<unsigned short>(attributes.height)};
        }
    }
    return std::nullopt;
}

} // namespace

FirstFrameWatch::FirstFrameWatch(Display* display) : display_(display), background_(new Background) {}

FirstFrameWatch::~FirstFrameWatch()
{
    if (background_->image)
        XDestroyImage(background_->image);
    delete background_;
}

void FirstFrameWatch::takeBackground()
{
    // Retaking frees the previous snapshot first.
    if (background_->image)
        XDestroyImage(background_->image);
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes screen{};
    XGetWindowAttributes(display_, root, &screen);
    // The whole root in ZPixmap format; a failed read leaves null and framePresent then returns
    // false.
    background_->image = XGetImage(display_, root, 0, 0, static_cast<unsigned>(screen.width),
                                   static_cast<unsigned>(screen.height), AllPlanes, ZPixmap);
}

bool FirstFrameWatch::framePresent(pid_t pid)
{
    XImage* before = background_->image;
    if (!before)
        return false;
    // Installed for the whole check and restored only after the XSync below.
    XErrorHandler previous = XSetErrorHandler(&ignoreError);
    const std::optional<XRectangle> window = windowOf(display_, pid);
    bool drawn = false;
    if (window) {
        // Three lines across the window, clipped to the screen.
        const int left = std::max<int>(window->x, 0);
        // A window at x = -50, 300 wide, on a 1920-wide screen gives left 0 and right 250.
        const int right = std::min<int>(window->x + window->width, before->width);
        for (const int share : {1, 2, 3}) {
            // A window at y = 100, 900 high, gives rows 325, 550 and 775.
            const int y = window->y + window->height * share / 4;
            // Once one row has shown a frame the rest are skipped, as are rows off the snapshot.
            if (drawn || right <= left || y < 0 || y >= before->height)
                continue;
            XImage* line = XGetImage(display_, DefaultRootWindow(display_), left, y, static_cast<unsigned>(right - left),
                                     1, AllPlanes, ZPixmap);
            if (!line)
                continue;
            // Content: at least two colours the screen did not show there before. A
            // window filled with one colour (its background, shown before its first
            // frame is ready) is not a frame yet.
            std::optional<unsigned long> newColour;
            // Column x of the screen is column x - left of the line. Pixels matching the snapshot
            // are ignored, so new colours A, A, B give drawn only at B.
            for (int x = left; x < right && !drawn; ++x) {
                const unsigned long pixel = XGetPixel(line, x - left, 0);
                if (pixel == XGetPixel(before, x, y))
                    continue;
                if (!newColour)
                    newColour = pixel;
                drawn = pixel != *newColour;
            }
            XDestroyImage(line);
        }
    }
    // Waits for the server's replies, so errors from a vanished window reach ignoreError before
    // the old handler returns.
    XSync(display_, False);
    XSetErrorHandler(previous);
    return drawn;
}
