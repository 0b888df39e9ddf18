#include "frameless/SurfaceWarmup.h"

#include <QBackingStore>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

namespace frameless {

void warmUpSurfaceForMaximise(QWidget* window)
{
    // Only X11's surface keeps its memory when the window shrinks again.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    QBackingStore* store = window->backingStore();
    const QScreen* screen = window->screen();
    if (!store || !screen || !window->windowHandle() || window->isMaximized() || window->isFullScreen())
        return;
    const QSize area = screen->availableGeometry().size();
    if (window->width() >= area.width() && window->height() >= area.height())
        return;
    const QRect whole(QPoint(), area);
    store->resize(area);
    store->beginPaint(whole);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(whole, window->palette().window());
    }
    store->endPaint();
}

} // namespace frameless
