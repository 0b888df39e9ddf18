#include "frameless/SurfaceWarmup.h"

#include <QBackingStore>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace frameless {

namespace {

// Written between two looks at the stop request: a few pages, about a millisecond's
// work while the memory is new.
constexpr qsizetype kStepBytes = 64 * 1024;
constexpr qsizetype kPageBytes = 4096;

// The worker writing [from, to) of the surface's memory; a child of the window, gone
// once the worker is done.
class Warmup : public QObject {
public:
    Warmup(QWidget* window, uchar* memory, qsizetype from, qsizetype to) : QObject(window)
    {
        window->installEventFilter(this);
        connect(window->windowHandle(), &QWindow::screenChanged, this, &Warmup::stop);
        worker = std::thread([this, memory, from, to] {
            for (qsizetype at = from; at < to && !stopping; at += kStepBytes)
                std::memset(memory + at, 0, static_cast<size_t>(std::min(kStepBytes, to - at)));
            // Done: the window needs no watching any more.
            deleteLater();
        });
    }

    ~Warmup() override { stop(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::WinIdChange)
            stop();
        return false;
    }

private:
    void stop()
    {
        stopping = true;
        if (worker.joinable())
            worker.join();
    }

    std::atomic<bool> stopping{false};
    std::thread worker;
};

// The bytes of the surface's image that a frame of the window's size paints, rounded
// up to whole pages: a fractional scale may round each side up by a pixel.
qsizetype firstFrameBytes(const QWidget& window, const QImage& image)
{
    const qreal ratio = window.devicePixelRatioF();
    const auto width = static_cast<qsizetype>(std::ceil(window.width() * ratio)) + 1;
    const auto height = static_cast<qsizetype>(std::ceil(window.height() * ratio)) + 1;
    const qsizetype bytes = width * height * (image.depth() / 8);
    return (bytes + kPageBytes - 1) / kPageBytes * kPageBytes;
}

} // namespace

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
    // The first frame sizes the surface to the window again, on the memory made here.
    store->resize(area);
    store->beginPaint(QRegion());
    QPaintDevice* device = store->paintDevice();
    if (device && device->devType() == QInternal::Image) {
        auto* image = static_cast<QImage*>(device);
        const qsizetype from = firstFrameBytes(*window, *image);
        // The surface's own memory (bits() could hand out a copy of it).
        auto* memory = const_cast<uchar*>(image->constBits());
        if (from < image->sizeInBytes())
            new Warmup(window, memory, from, image->sizeInBytes());
    }
    store->endPaint();
}

} // namespace frameless
