#include "pixmill/DownloadItem.h"

#include "CacheState.h"
#include "DecodedCache.h"
#include "DownloadItemMgr.h"
#include "pixmill/DecodePicture.h"
#include "pixmill/ImageFetch.h"

#include <helmkit/Minidmp.h>
#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/request_watch.h>
#include <helmkit/sha256.h>
#include <helmkit/timeutil.h>

#include <QFile>
#include <QRunnable>
#include <QTemporaryFile>
#include <QThreadPool>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

std::wstring hexDigestOf(const std::string& url)
{
    std::string hex;
    helmkit::sha256::hexString(url.data(), url.data() + url.size(), hex);
    return std::wstring(hex.begin(), hex.end());
}

// Compiled-in resources are the only local pictures the loader hands out; other
// local paths could name any file on the machine.
bool isResourcePath(const std::string& url)
{
    return url.starts_with(":/");
}

// Case-sensitive, as addresses from the service are written: "https" counts too.
bool isHttpAddress(const std::string& url)
{
    return url.compare(0, 4, "http") == 0;
}

// The path when it names an existing file, else nothing.
QString existing(const QString& path)
{
    return !path.isEmpty() && QFile::exists(path) ? path : QString();
}

QString existing(const std::wstring& path)
{
    return existing(QString::fromStdWString(path));
}

} // namespace

DownloadItem::DownloadItem(std::string url, ImageLoaderOptions options)
    : url_(std::move(url))
    , options_(std::move(options))
    , fileName_(hexDigestOf(url_))
    , fetches_(std::make_shared<helmkit::RequestGroup>())
{
    connect(this, &DownloadItem::showPixmap, this, &DownloadItem::onShowPixmap, Qt::QueuedConnection);
    connect(this, &DownloadItem::jobEnded, this, &DownloadItem::onJobEnded, Qt::QueuedConnection);
}

DownloadItem::~DownloadItem()
{
    giveUp();
    std::unique_lock lock(run_->mutex);
    if (run_->running && DownloadItemMgr::instance()->workers().tryTake(run_->runnable)) {
        delete run_->runnable;
        run_->running = false;
    }
    run_->ended.wait(lock, [this] { return !run_->running; });
}

void DownloadItem::giveUp()
{
    fetches_->cancel();
}

void DownloadItem::into(std::function<void(QString)> callback)
{
    if (callback)
        ask({std::move(callback), std::nullopt, nullptr});
}

void DownloadItem::into(const pixmill::PictureShape& shape, std::function<void(QImage)> callback)
{
    if (callback)
        ask({nullptr, shape, std::move(callback)});
}

void DownloadItem::ask(Request request)
{
    requests_.append(std::move(request));
    if (busy_)
        return;
    busy_ = true;
    const QString placeholder = existing(options_.placeholderImage);
    if (!placeholder.isEmpty())
        emit showPixmap(placeholder, false);
    // Started once the GUI thread is done with its current work, so that every request
    // a page makes at once (the same cover in several sizes) is served by one job.
    QMetaObject::invokeMethod(this, [this] { startJob(QString(), shapesWithoutPicture()); }, Qt::QueuedConnection);
}

void DownloadItem::startJob(QString knownFile, QList<pixmill::PictureShape> shapes)
{
    busy_ = true;
    job_ = Job{std::move(knownFile), std::move(shapes), QString(), {}};
    std::lock_guard lock(run_->mutex);
    run_->running = true;
    run_->runnable = QRunnable::create(helmkit::withCrashStack([this, run = run_] {
        runJob();
        // Under the lock, so that the item can neither go nor start its next job before
        // this job is done with it; afterwards only the shared state is touched.
        std::lock_guard ending(run->mutex);
        run->running = false;
        run->runnable = nullptr;
        emit jobEnded();
        run->ended.notify_all();
    }));
    DownloadItemMgr::instance()->workers().start(run_->runnable);
}

void DownloadItem::onJobEnded()
{
    pictures_.append(job_.pictures);
    const QString file = job_.file;
    job_ = Job();
    // Nothing to show: the requests wait for the next attempt, which a later request
    // for the address starts.
    if (file.isEmpty()) {
        busy_ = false;
        return;
    }
    onShowPixmap(file, true);
}

void DownloadItem::onShowPixmap(QString filePath, bool bFinished)
{
    if (!bFinished) {
        for (const Request& request : requests_) {
            if (request.onPath)
                request.onPath(filePath);
        }
        return;
    }
    // Each request is served once, in the order they came, also those that a callback
    // makes for this address on the way. A shape without its picture yet (asked for
    // while the job ran) waits for one more job, and so do the requests after it.
    while (!requests_.isEmpty()) {
        const Request& next = requests_.constFirst();
        if (next.shape && !hasPicture(*next.shape)) {
            startJob(filePath, shapesWithoutPicture());
            return;
        }
        const Request request = requests_.takeFirst();
        if (request.onPath)
            request.onPath(filePath);
        else
            request.onPicture(pictureFor(*request.shape));
    }
    busy_ = false;
    emit finished();
}

QList<pixmill::PictureShape> DownloadItem::shapesWithoutPicture() const
{
    QList<pixmill::PictureShape> shapes;
    for (const Request& request : requests_) {
        if (request.shape && !hasPicture(*request.shape) && !shapes.contains(*request.shape))
            shapes.append(*request.shape);
    }
    return shapes;
}

bool DownloadItem::hasPicture(const pixmill::PictureShape& shape) const
{
    return std::any_of(pictures_.cbegin(), pictures_.cend(),
                       [&](const Picture& picture) { return picture.first == shape; });
}

QImage DownloadItem::pictureFor(const pixmill::PictureShape& shape) const
{
    for (const Picture& picture : pictures_) {
        if (picture.first == shape)
            return picture.second;
    }
    return QImage();
}

void DownloadItem::runJob()
{
    if (!job_.knownFile.isEmpty()) {
        job_.file = job_.knownFile;
        job_.pictures = decode(job_.file).pictures;
        return;
    }
    job_.file = fromCache();
    if (!job_.file.isEmpty() || fetches_->cancelled())
        return;
    if (!isHttpAddress(url_)) {
        job_.file = isResourcePath(url_) ? existing(QString::fromStdString(url_)) : QString();
    } else {
        try {
            job_.file = fetchAndStore();
        } catch (const std::exception& e) {
            job_.file = fail(QString::fromUtf8(e.what()));
        }
    }
    // A file just stored was decoded on its way in; an error picture or a resource is
    // decoded here.
    if (!job_.file.isEmpty() && !job_.shapes.isEmpty() && job_.pictures.isEmpty() && !fetches_->cancelled())
        job_.pictures = decode(job_.file).pictures;
}

QString DownloadItem::fromCache()
{
    const QString cachePath = QString::fromStdWString(helmkit::joinPath(options_.cacheDir, fileName_));
    {
        std::lock_guard lock(pixmill::cacheMutex());
        if (!helmkit::exists(cachePath.toStdWString()))
            return QString();
    }
    Decoding decoding = decode(cachePath);
    if (decoding.accepted) {
        job_.pictures = std::move(decoding.pictures);
        return cachePath;
    }
    if (decoding.givenUp)
        return QString();
    {
        std::lock_guard lock(pixmill::cacheMutex());
        QFile::remove(cachePath);
        pixmill::cacheIndex().erase(fileName_);
    }
    if (options_.onError)
        options_.onError(*this, QStringLiteral("the cached picture was dropped: ") + decoding.why);
    return QString();
}

QString DownloadItem::fetchAndStore()
{
    // Written as it arrives under a name of its own and decoded there; it takes the
    // cache file's name only once it decoded, so that the cache never holds a partial
    // file or one that is no picture within the budget.
    const QString cachePath = QString::fromStdWString(helmkit::joinPath(options_.cacheDir, fileName_));
    QTemporaryFile pending(cachePath + QStringLiteral(".XXXXXX"));
    const auto write = [&pending](const char* data, std::size_t size) {
        return (pending.isOpen() || pending.open()) && pending.write(data, static_cast<qint64>(size)) == qint64(size);
    };
    const pixmill::FetchResult answer = pixmill::fetch(url_, options_.requestDeadline, fetches_, write);
    // A download given up because its item is going away (at exit) failed nowhere.
    if (fetches_->cancelled())
        return QString();
    if (!answer.answered)
        return fail(QString::fromStdString(answer.error));
    if (answer.status != 200 || answer.contentLength == 0)
        return fail(QStringLiteral("status: %1, contentLength: %2").arg(answer.status).arg(answer.contentLength));
    if (answer.contentLength > pixmill::kMaxPictureBytes)
        return fail(QStringLiteral("too large: contentLength: %1, at most %2")
                        .arg(answer.contentLength)
                        .arg(pixmill::kMaxPictureBytes));
    if (answer.bodyBytes != answer.contentLength)
        return fail(QStringLiteral("incomplete body: %1 of %2 bytes").arg(answer.bodyBytes).arg(answer.contentLength));
    if (!pending.flush())
        return fail(QStringLiteral("the picture could not be written: ") + pending.errorString());
    Decoding decoding = decode(pending.fileName());
    if (decoding.givenUp)
        return QString();
    if (!decoding.accepted)
        return fail(QStringLiteral("not a picture that decodes: ") + decoding.why);

    const std::string fileName(fileName_.begin(), fileName_.end());
    CacheInfo info{fileName, answer.lastModified.empty() ? std::to_string(helmkit::unixTime()) : answer.lastModified,
                   answer.contentLength};
    std::lock_guard lock(pixmill::cacheMutex());
    if (::rename(QFile::encodeName(pending.fileName()).constData(), QFile::encodeName(cachePath).constData()) != 0)
        return fail(QStringLiteral("the picture could not be kept: ") + QString::fromLocal8Bit(std::strerror(errno)));
    pending.setAutoRemove(false);
    pixmill::cacheIndex().insert_or_assign(fileName_, std::move(info));
    job_.pictures = std::move(decoding.pictures);
    return cachePath;
}

QString DownloadItem::fail(const QString& reason)
{
    if (options_.onError)
        options_.onError(*this, reason);
    return existing(options_.errorImage);
}

DownloadItem::Decoding DownloadItem::decode(const QString& file) const
{
    const auto cancelled = [fetches = fetches_] { return fetches->cancelled(); };
    Decoding decoding;
    if (job_.shapes.isEmpty()) {
        const pixmill::DecodedPicture measured = pixmill::measurePicture(file, cancelled);
        decoding.accepted = measured.end == pixmill::DecodeEnd::Decoded;
        decoding.givenUp = measured.end == pixmill::DecodeEnd::GivenUp;
        decoding.why = measured.why;
        return decoding;
    }
    auto& decoded = pixmill::DecodedCache::instance();
    for (const pixmill::PictureShape& shape : job_.shapes) {
        QImage picture = decoded.find(url_, shape);
        if (picture.isNull()) {
            pixmill::DecodedPicture made = pixmill::decodePicture(file, shape, cancelled);
            decoding.givenUp = decoding.givenUp || made.end == pixmill::DecodeEnd::GivenUp;
            if (decoding.why.isEmpty())
                decoding.why = made.why;
            picture = std::move(made.picture);
            if (!picture.isNull())
                decoded.insert(url_, shape, picture);
        }
        decoding.accepted = decoding.accepted || !picture.isNull();
        decoding.pictures.append({shape, std::move(picture)});
    }
    return decoding;
}
