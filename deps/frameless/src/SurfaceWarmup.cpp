#include "frameless/SurfaceWarmup.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace frameless {

namespace {

constexpr std::size_t kPage = 4096;
// How much of a written surface the X server is given to read at a time.
constexpr qint64 kBandBytes = 4 << 20;

QSize availableArea(const QWidget& window)
{
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry().size() : QSize();
}

// The available area of the window's screen, when a maximise would grow the window
// into it: not for a maximised or full-screen window, nor one that already fills it.
std::optional<QSize> areaToGrowInto(const QWidget& window)
{
    const QSize area = availableArea(window);
    if (area.isEmpty() || window.isMaximized() || window.isFullScreen())
        return std::nullopt;
    if (window.width() >= area.width() && window.height() >= area.height())
        return std::nullopt;
    return area;
}

// Whether the window's surface keeps the memory of a surface of `area` once it paints
// at its own size: Qt keeps a segment for a surface of more than half of it.
bool keepsMemoryOf(const QWidget& window, QSize area)
{
    return 2 * qint64(window.width()) * window.height() > qint64(area.width()) * area.height();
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

// The memory of the store's surface, and the pixel value of `colour` there (0 for a
// surface of other than 32 bits a pixel); none when the surface is no image.
struct SurfaceMemory {
    std::span<uchar> bytes;
    quint32 pixel = 0;
};

std::optional<SurfaceMemory> memoryOf(QBackingStore& store, const QColor& colour)
{
    std::optional<SurfaceMemory> memory;
    store.beginPaint(QRegion());
    QPaintDevice* device = store.paintDevice();
    if (device && device->devType() == QInternal::Image) {
        const auto* image = static_cast<const QImage*>(device);
        memory.emplace();
        memory->bytes = {const_cast<uchar*>(image->constBits()), static_cast<std::size_t>(image->sizeInBytes())};
        if (image->depth() == 32) {
            QImage one(1, 1, image->format());
            one.fill(colour);
            std::memcpy(&memory->pixel, one.constBits(), sizeof memory->pixel);
        }
    }
    store.endPaint();
    return memory;
}

// Writes a surface's memory, page by page, on worker threads: the first writes of new
// memory are what is slow, and they go faster side by side. Each worker stops at the
// next page once asked to; `done` runs on the thread that wrote the last page.
class SurfaceWriters {
public:
    SurfaceWriters(SurfaceMemory memory, std::function<void()> done)
        : memory(memory), done(std::move(done))
    {
        const std::size_t pages = (memory.bytes.size() + kPage - 1) / kPage;
        const int count = std::clamp(QThread::idealThreadCount() - 1, 1, 4);
        running = count;
        for (int i = 0; i < count; ++i)
            threads.emplace_back([this, first = pages * i / count, last = pages * (i + 1) / count] { write(first, last); });
    }

    ~SurfaceWriters()
    {
        stop = true;
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    void write(std::size_t firstPage, std::size_t lastPage)
    {
        for (std::size_t page = firstPage; page < lastPage && !stop; ++page) {
            const std::size_t begin = page * kPage;
            const std::size_t end = std::min(begin + kPage, memory.bytes.size());
            auto* pixels = reinterpret_cast<quint32*>(memory.bytes.data() + begin);
            std::fill(pixels, pixels + (end - begin) / sizeof(quint32), memory.pixel);
        }
        if (--running == 0 && !stop)
            done();
    }

    SurfaceMemory memory;
    std::function<void()> done;
    std::atomic<bool> stop{false};
    std::atomic<int> running{0};
    std::vector<std::thread> threads;
};

// Tells when the X server has handled every request the program sent before it was
// made, without waiting for it: a request with an answer is sent, and its answer
// looked for every few milliseconds. The functions are those of the library Qt's
// connection uses, looked up in the program.
class ServerCaughtUp : public QObject {
public:
    ServerCaughtUp(QObject* parent, std::function<void()> done)
        : QObject(parent), done(std::move(done))
    {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        connection = x11 ? x11->connection() : nullptr;
        ask = reinterpret_cast<Ask>(dlsym(RTLD_DEFAULT, "xcb_get_input_focus_unchecked"));
        poll = reinterpret_cast<Poll>(dlsym(RTLD_DEFAULT, "xcb_poll_for_reply"));
        discard = reinterpret_cast<Discard>(dlsym(RTLD_DEFAULT, "xcb_discard_reply"));
        send = reinterpret_cast<Send>(dlsym(RTLD_DEFAULT, "xcb_flush"));
        if (!connection || !ask || !poll || !discard || !send) {
            QTimer::singleShot(0, this, [this] { this->done(); });
            return;
        }
        sequence = ask(connection).sequence;
        send(connection);
        waited.start();
        ticks.setTimerType(Qt::PreciseTimer);
        connect(&ticks, &QTimer::timeout, this, &ServerCaughtUp::look);
        ticks.start(2);
    }

    ~ServerCaughtUp() override
    {
        if (ticks.isActive())
            discard(connection, sequence);
    }

private:
    using Ask = xcb_get_input_focus_cookie_t (*)(xcb_connection_t*);
    using Poll = int (*)(xcb_connection_t*, unsigned int, void**, xcb_generic_error_t**);
    using Discard = void (*)(xcb_connection_t*, unsigned int);
    using Send = int (*)(xcb_connection_t*);

    void look()
    {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        const bool answered = poll(connection, sequence, &reply, &error) != 0;
        std::free(reply);
        std::free(error);
        if (!answered && waited.elapsed() < kLongestWaitMs)
            return;
        if (!answered)
            discard(connection, sequence);
        ticks.stop();
        done();
    }

    static constexpr qint64 kLongestWaitMs = 1000;
    std::function<void()> done;
    xcb_connection_t* connection = nullptr;
    Ask ask = nullptr;
    Poll poll = nullptr;
    Discard discard = nullptr;
    Send send = nullptr;
    unsigned int sequence = 0;
    QElapsedTimer waited;
    QTimer ticks;
};

// Watches the window: readies its surface as it first comes on the screen, where the
// surface keeps that memory, and the new memory of every maximise that grows it.
class SurfaceKeeper : public QObject {
public:
    explicit SurfaceKeeper(QWidget* window)
        : QObject(window), window(window), handle(window->windowHandle())
    {
        const std::optional<QSize> area = areaToGrowInto(*window);
        warmUpAtFirstExposure = area && keepsMemoryOf(*window, *area);
        handle->installEventFilter(this);
        window->installEventFilter(this);
    }

    ~SurfaceKeeper() override
    {
        writers.reset();
        serverReading.reset();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == handle) {
            if (event->type() == QEvent::Expose && handle->isExposed() && std::exchange(warmUpAtFirstExposure, false))
                firstExposure();
            else if (event->type() == QEvent::PlatformSurface
                     && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType()
                         == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                finishWriting();
        } else if (watched == window && event->type() == QEvent::Resize) {
            resized(static_cast<QResizeEvent*>(event)->size());
        } else if (watched == window && event->type() == QEvent::Hide) {
            finishWriting();
        }
        return false;
    }

private:
    void firstExposure()
    {
        // The window may have been maximised or resized since it was shown.
        QBackingStore* store = window->backingStore();
        const std::optional<QSize> area = areaToGrowInto(*window);
        if (store && area && !window->size().isEmpty() && keepsMemoryOf(*window, *area))
            warmUp(*window, *store, *area);
    }

    // Before the window paints at its new size.
    void resized(QSize size)
    {
        // A new size that came meanwhile is painted as usual, in what is written so far.
        if (holding && size == writtenSize)
            return;
        finishWriting();
        QBackingStore* store = window->backingStore();
        const QSize area = availableArea(*window);
        if (!store || !window->updatesEnabled() || area.isEmpty() || size.width() < area.width()
            || size.height() < area.height())
            return;
        if (store->size().width() >= size.width() && store->size().height() >= size.height())
            return;
        // What the window's next paint would do first. Memory the surface kept is
        // mapped already.
        const QColor background = window->palette().window().color();
        const std::optional<SurfaceMemory> before = memoryOf(*store, background);
        store->resize(size);
        const std::optional<SurfaceMemory> memory = memoryOf(*store, background);
        if (!memory || memory->bytes.empty() || (before && before->bytes.data() == memory->bytes.data()))
            return;
        window->setUpdatesEnabled(false);
        holding = true;
        writtenSize = size;
        const quint64 writing = ++writings;
        writers = std::make_unique<SurfaceWriters>(*memory, [this, writing] {
            QMetaObject::invokeMethod(
                this,
                [this, writing] {
                    if (writing == writings)
                        showWritten();
                },
                Qt::QueuedConnection);
        });
    }

    // The written surface, the window's background all over, is shown in the window
    // a band at a time, so that the X server reads all of it now; the window paints
    // once it has. A band is shown when the server has read the one before: the
    // program's own questions to the server (Qt asks some as it handles the maximise)
    // wait for one band at most.
    void showWritten(int band = 0)
    {
        writers.reset();
        serverReading.reset();
        QBackingStore* store = window->backingStore();
        const int height = store ? store->size().height() : 0;
        const qint64 bytes = store ? qint64(store->size().width()) * height * 4 : 0;
        const int bands = int(std::clamp<qint64>(bytes / kBandBytes, 1, std::max(height, 1)));
        if (!store || band >= bands) {
            finishWriting();
            return;
        }
        const int top = height * band / bands;
        const int bottom = height * (band + 1) / bands;
        store->flush(QRegion(QRect(0, top, store->size().width(), bottom - top)), handle);
        // The next band belongs to this surface only: a resize, a hide or another
        // maximise meanwhile has ended or replaced it.
        serverReading = std::make_unique<ServerCaughtUp>(this, [this, band, writing = writings] {
            QTimer::singleShot(0, this, [this, band, writing] {
                if (holding && writing == writings)
                    showWritten(band + 1);
            });
        });
    }

    // Ends the writers or the wait for the X server, if any, and lets the window paint.
    void finishWriting()
    {
        if (!std::exchange(holding, false))
            return;
        writers.reset();
        serverReading.reset();
        window->setUpdatesEnabled(true);
    }

    QWidget* window;
    QPointer<QWindow> handle;
    bool warmUpAtFirstExposure = false;
    // The writers of the surface's memory while they run; the window holds its paint
    // meanwhile. Their number, so that a late word from earlier ones is ignored.
    std::unique_ptr<SurfaceWriters> writers;
    std::unique_ptr<ServerCaughtUp> serverReading;
    bool holding = false;
    QSize writtenSize;
    quint64 writings = 0;
};

} // namespace

void readySurfaceForMaximise(QWidget* window)
{
    // Only X11's surface keeps its memory when the window shrinks again.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !window->windowHandle())
        return;
    new SurfaceKeeper(window);
}

} // namespace frameless
