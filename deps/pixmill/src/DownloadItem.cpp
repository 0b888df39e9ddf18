#include "pixmill/DownloadItem.h"

#include "CacheState.h"
#include "pixmill/ImageFetch.h"

#include <helmkit/Minidmp.h>
#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/sha256.h>
#include <helmkit/timeutil.h>

#include <QFile>
#include <QSaveFile>
#include <QThreadPool>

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

} // namespace

DownloadItem::DownloadItem(std::string url, ImageLoaderOptions options)
    : url_(std::move(url))
    , options_(std::move(options))
    , fileName_(hexDigestOf(url_))
    , pool_(new QThreadPool)
{
    pool_->setMaxThreadCount(1);
    connect(this, &DownloadItem::showPixmap, this, &DownloadItem::onShowPixmap, Qt::QueuedConnection);
    connect(this, &DownloadItem::jobEnded, this, [this] { busy_ = false; }, Qt::QueuedConnection);
}

DownloadItem::~DownloadItem()
{
    cancelled_ = true;
    pool_->waitForDone();
    delete pool_;
}

void DownloadItem::into(std::function<void(QString)> callback)
{
    if (!callback)
        return;
    callbacks_.append(std::move(callback));
    if (busy_)
        return;
    busy_ = true;
    const QString placeholder = QString::fromStdWString(options_.placeholderImage);
    if (!placeholder.isEmpty() && QFile::exists(placeholder))
        emit showPixmap(placeholder, false);
    pool_->start(helmkit::withCrashStack([this] {
        runJob();
        emit jobEnded();
    }));
}

void DownloadItem::onShowPixmap(QString filePath, bool bFinished)
{
    for (const auto& callback : callbacks_)
        callback(filePath);
    if (bFinished)
        emit finished();
}

void DownloadItem::runJob()
{
    const std::wstring cachePath = helmkit::joinPath(options_.cacheDir, fileName_);
    bool cached = false;
    {
        std::lock_guard lock(pixmill::cacheMutex());
        cached = helmkit::exists(cachePath);
    }
    if (cached) {
        deliver(cachePath);
        return;
    }
    if (!isHttpAddress(url_)) {
        if (isResourcePath(url_))
            deliver(QString::fromStdString(url_));
        return;
    }
    try {
        fetchAndStore(QString::fromStdWString(cachePath));
    } catch (const std::exception& e) {
        fail(QString::fromUtf8(e.what()));
    }
}

void DownloadItem::fetchAndStore(const QString& cachePath)
{
    pixmill::FetchResult answer = pixmill::fetch(url_, cancelled_);
    // A download given up because its item is going away (at exit) failed nowhere.
    if (cancelled_)
        return;
    if (!answer.answered) {
        fail(QString::fromStdString(answer.error));
        return;
    }
    if (answer.status != 200 || answer.contentLength == 0) {
        fail(QStringLiteral("status: %1, contentLength: %2").arg(answer.status).arg(answer.contentLength));
        return;
    }
    if (answer.body.size() != answer.contentLength) {
        fail(QStringLiteral("incomplete body: %1 of %2 bytes").arg(answer.body.size()).arg(answer.contentLength));
        return;
    }

    const std::string fileName(fileName_.begin(), fileName_.end());
    CacheInfo info{fileName,
                   answer.lastModified.empty() ? std::to_string(helmkit::unixTime()) : answer.lastModified,
                   answer.contentLength};
    {
        std::lock_guard lock(pixmill::cacheMutex());
        pixmill::cacheIndex().insert_or_assign(fileName_, std::move(info));
    }

    // Written under a temporary name and renamed when complete, so the cache never
    // holds a partial picture.
    QSaveFile file(cachePath);
    const bool stored = file.open(QIODevice::WriteOnly)
        && file.write(answer.body.data(), static_cast<qint64>(answer.body.size())) == static_cast<qint64>(answer.body.size())
        && file.commit();
    deliver(stored ? cachePath : QString::fromStdWString(options_.errorImage));
}

void DownloadItem::fail(const QString& reason)
{
    if (options_.onError)
        options_.onError(*this, reason);
    deliver(options_.errorImage);
}

void DownloadItem::deliver(const std::wstring& path)
{
    deliver(QString::fromStdWString(path));
}

void DownloadItem::deliver(const QString& path)
{
    if (!path.isEmpty() && QFile::exists(path))
        emit showPixmap(path, true);
}
