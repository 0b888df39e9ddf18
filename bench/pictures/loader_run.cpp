/*
 * Times the image loader fetching a batch of addresses, in three ways of receiving the result. All
 * three go through one template that issues every request, runs a local event loop until each
 * receiver has reported or two minutes pass, and gathers the figures: wall time, GUI-thread and
 * whole-process processor time, a thread-count peak and the bytes of the pixels kept. The
 * GUI-thread share adds this thread's processor time while asking to what BenchApplication::notify
 * accumulates while delivering events to objects inheriting "DownloadItem". run resets that total
 * before each batch.
 */
#include "loader_run.h"

#include <pixmill/ImageLoader.h>

#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <sys/resource.h>

#include <ctime>
#include <fstream>
#include <set>

namespace {

using benchsupport::Clock;
using benchsupport::seconds;

// Two minutes; when it passes first, figures.seconds keeps its -1.
constexpr int kTimeoutMs = 120000;

// Only the calling thread's processor time, so waiting or sleeping adds nothing.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// User plus system time summed over every thread of the process.
double processSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto toSeconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return toSeconds(usage.ru_utime) + toSeconds(usage.ru_stime);
}

// The process's thread count, from /proc/self/status.
int threadCount()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // "Threads:" is eight characters, so substr(8) leaves the number after its whitespace,
        // which stoi skips.
        if (line.starts_with("Threads:"))
            return std::stoi(line.substr(8));
    }
    // An unreadable file gives 0, which never raises the peak.
    return 0;
}

// Pictures are counted by the address of their pixel data, so pixmaps whose images report the same
// address count once; a null pixmap adds its image's size of 0.
long long distinctBytes(const std::vector<QPixmap>& pictures)
{
    std::set<const uchar*> seen;
    long long bytes = 0;
    for (const QPixmap& picture : pictures) {
        const QImage image = picture.toImage();
        if (seen.insert(image.constBits()).second)
            bytes += image.sizeInBytes();
    }
    return bytes;
}

// Runs `ask` for every address, then the event loop until every receiver has its
// picture (or the time-out).
template <typename Ask>
LoaderFigures run(BenchApplication& app, const std::vector<std::string>& urls, Ask ask)
{
    // One slot per address, written only by that address's receiver; keeping them until the end
    // keeps their memory alive for distinctBytes.
    std::vector<QPixmap> kept(urls.size());
    std::size_t arrived = 0;
    QEventLoop loop;
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    const auto receiver = [&](std::size_t i, QPixmap picture) {
        kept[i] = std::move(picture);
        if (++arrived == urls.size())
            loop.quit();
    };

    // Sampled every few milliseconds while the pictures come in.
    LoaderFigures figures;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&figures] { figures.peakThreads = std::max(figures.peakThreads, threadCount()); });
    sampler.start(2);

    // Zeroed so only this batch's deliveries are added.
    app.deliverySeconds = 0;
    const double processStart = processSeconds();
    const auto start = Clock::now();
    const double askingStart = threadSeconds();
    for (std::size_t i = 0; i < urls.size(); ++i)
        ask(urls[i], [receiver, i](QPixmap picture) { receiver(i, std::move(picture)); });
    // Measured on this thread's clock before the loop hands any picture over.
    const double asking = threadSeconds() - askingStart;
    loop.exec();
    // Only a complete batch gets a wall time.
    if (arrived == urls.size())
        figures.seconds = seconds(Clock::now() - start);
    figures.processorSeconds = processSeconds() - processStart;
    figures.guiSeconds = asking + app.deliverySeconds;
    figures.pictureBytes = distinctBytes(kept);
    return figures;
}

} // namespace

bool BenchApplication::notify(QObject* receiver, QEvent* event)
{
    // Events for other receivers pass through untimed.
    if (!receiver->inherits("DownloadItem"))
        return QGuiApplication::notify(receiver, event);
    // The receivers' lambdas run inside this delivery, so their work counts too.
    const double start = threadSeconds();
    const bool handled = QGuiApplication::notify(receiver, event);
    deliverySeconds += threadSeconds() - start;
    return handled;
}

LoaderFigures loadPaths(BenchApplication& app, const std::vector<std::string>& urls)
{
    // The path is dropped and a null pixmap kept, so pictureBytes comes out 0.
    return run(app, urls, [](const std::string& url, auto receive) {
        ImageLoader::load(url)->into([receive](const QString&) { receive(QPixmap()); });
    });
}

LoaderFigures loadAndDecodePaths(BenchApplication& app, const std::vector<std::string>& urls)
{
    return run(app, urls, [](const std::string& url, auto receive) {
        // QPixmap(path) decodes the file during delivery, so its cost lands in guiSeconds.
        ImageLoader::load(url)->into([receive](const QString& path) { receive(QPixmap(path)); });
    });
}

LoaderFigures loadPictures(BenchApplication& app, const std::vector<std::string>& urls,
                           const pixmill::PictureShape& shape)
{
    return run(app, urls, [&shape](const std::string& url, auto receive) {
        // The conversion to a pixmap happens on the GUI thread during delivery.
        ImageLoader::load(url)->into(shape, [receive](const QImage& picture) { receive(QPixmap::fromImage(picture)); });
    });
}
