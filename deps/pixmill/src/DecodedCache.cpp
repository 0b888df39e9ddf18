/*
 * Keeps decoded pictures in a QCache keyed by address and shape, with costs in KiB, so the total
 * bound is 32 MiB. Every access takes the one mutex.
 */
#include "DecodedCache.h"

namespace pixmill {

namespace {

// In KiB: a home page's pictures, or a few hundred library covers, at once.
constexpr qsizetype kLimitKiB = 32 * 1024;

} // namespace

DecodedCache& DecodedCache::instance()
{
    static DecodedCache cache;
    return cache;
}

DecodedCache::DecodedCache() : pictures_(kLimitKiB) {}

QByteArray DecodedCache::keyOf(const std::string& url, const PictureShape& shape)
{
    // The newline separates the address from the shape. Example: a 100x50 shape, ratio 2, radius 0
    // and fit 1 gives "url\n100x50@2r0f1".
    return QByteArray::fromStdString(url) + '\n' + QByteArray::number(shape.size.width()) + 'x'
        + QByteArray::number(shape.size.height()) + '@' + QByteArray::number(shape.devicePixelRatio) + 'r'
        + QByteArray::number(shape.radius) + 'f' + QByteArray::number(static_cast<int>(shape.fit));
}

QImage DecodedCache::find(const std::string& url, const PictureShape& shape)
{
    const QByteArray key = keyOf(url, shape);
    std::lock_guard lock(mutex_);
    const QImage* picture = pictures_.object(key);
    // Returns a copy because the cached image can be evicted once the lock is released.
    return picture ? *picture : QImage();
}

void DecodedCache::insert(const std::string& url, const PictureShape& shape, const QImage& picture)
{
    const QByteArray key = keyOf(url, shape);
    // At least 1, so small pictures still count: a 100x50 32-bit picture is 20000 bytes, which is
    // cost 19.
    const qsizetype cost = std::max<qsizetype>(1, picture.sizeInBytes() / 1024);
    std::lock_guard lock(mutex_);
    // QCache takes ownership of the new QImage. A picture costing more than the whole limit is
    // deleted at once and not kept.
    pictures_.insert(key, new QImage(picture), cost);
}

void DecodedCache::clear()
{
    std::lock_guard lock(mutex_);
    pictures_.clear();
}

} // namespace pixmill
