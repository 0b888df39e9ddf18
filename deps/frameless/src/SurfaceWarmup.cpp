#include "frameless/SurfaceWarmup.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>

namespace frameless {

namespace {

// The available area of the window's screen, when a maximise would grow the window
// into it: not for a maximised or full-screen window, nor one that already fills it.
std::optional<QSize> areaToGrowInto(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen || window.isMaximized() || window.isFullScreen())
        return std::nullopt;
    const QSize area = screen->availableGeometry().size();
    if (window.width() >= area.width() && window.height() >= area.height())
        return std::nullopt;
    return area;
}

// Sizes the window's surface for `area`, paints it with the window's background and
// shows it part by part in the window, so that the X server reads all of it once.
// The window's first frame, at the window's size, comes next and has the server read
// the first width x height pixels of the memory; of the area-wide surface, the rows
// past those are shown here.
void warmUp(QWidget& window, QBackingStore& store, QSize area)
{
    const QRect whole(QPoint(), area);
    store.resize(area);
    store.beginPaint(whole);
    if (QPaintDevice* device = store.paintDevice()) {
        QPainter painter(device);
        painter.fillRect(whole, window.palette().window());
    }
    store.endPaint();
    const QSize shown = window.size();
    const int firstRow = shown.width() * shown.height() / area.width();
    for (int y = firstRow; y < area.height(); y += shown.height()) {
        for (int x = 0; x < area.width(); x += shown.width()) {
            const QSize part(std::min(shown.width(), area.width() - x), std::min(shown.height(), area.height() - y));
            store.flush(QRegion(QRect(QPoint(), part)), window.windowHandle(), QPoint(x, y));
        }
    }
}

// Warms the surface up as the window first comes on the screen, before Qt paints
// its first frame there; then goes.
class FirstExposure : public QObject {
public:
    explicit FirstExposure(QWidget* window)
        : QObject(window), window(window), handle(window->windowHandle())
    {
        handle->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Expose || !handle->isExposed())
            return false;
        handle->removeEventFilter(this);
        // The window may have been maximised or resized since it was shown.
        QBackingStore* store = window->backingStore();
        const std::optional<QSize> area = areaToGrowInto(*window);
        if (store && area && !window->size().isEmpty())
            warmUp(*window, *store, *area);
        deleteLater();
        return false;
    }

private:
    QWidget* window;
    QPointer<QWindow> handle;
};

} // namespace

void warmUpSurfaceForMaximise(QWidget* window)
{
    // Only X11's surface keeps its memory when the window shrinks again.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (window->windowHandle() && areaToGrowInto(*window))
        new FirstExposure(window);
}

} // namespace frameless
