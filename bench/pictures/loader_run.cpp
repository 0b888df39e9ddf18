#include "loader_run.h"

#include <pixmill/ImageLoader.h>

#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QTimer>

#include <set>

namespace {

using benchsupport::Clock;
using benchsupport::seconds;

constexpr int kTimeoutMs = 120000;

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
    std::vector<QPixmap> kept(urls.size());
    std::size_t arrived = 0;
    QEventLoop loop;
    QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
    const auto receiver = [&](std::size_t i, QPixmap picture) {
        kept[i] = std::move(picture);
        if (++arrived == urls.size())
            loop.quit();
    };

    app.deliveryTime = {};
    const auto start = Clock::now();
    for (std::size_t i = 0; i < urls.size(); ++i)
        ask(urls[i], [receiver, i](QPixmap picture) { receiver(i, std::move(picture)); });
    const auto asking = Clock::now() - start;
    loop.exec();
    LoaderFigures figures;
    if (arrived == urls.size())
        figures.seconds = seconds(Clock::now() - start);
    figures.guiSeconds = seconds(asking + app.deliveryTime);
    figures.pictureBytes = distinctBytes(kept);
    return figures;
}

} // namespace

bool BenchApplication::notify(QObject* receiver, QEvent* event)
{
    if (!receiver->inherits("DownloadItem"))
        return QGuiApplication::notify(receiver, event);
    const auto start = Clock::now();
    const bool handled = QGuiApplication::notify(receiver, event);
    deliveryTime += Clock::now() - start;
    return handled;
}

LoaderFigures loadPaths(BenchApplication& app, const std::vector<std::string>& urls)
{
    return run(app, urls, [](const std::string& url, auto receive) {
        ImageLoader::load(url)->into([receive](const QString& path) { receive(QPixmap(path)); });
    });
}
