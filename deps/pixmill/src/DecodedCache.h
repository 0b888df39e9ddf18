#pragma once

#include "pixmill/PictureShape.h"

#include <QByteArray>
#include <QCache>
#include <QImage>

#include <mutex>
#include <string>

namespace pixmill {

// The decoded pictures by address and shape, so that every request for the same pair
// shares one picture. Bounded: past its byte limit the least recently used pictures go
// (the widgets that show them keep their own references). Safe on any thread; its
// mutex is never held together with another lock of the loader.
class DecodedCache {
public:
    static DecodedCache& instance();

    // The picture, or a null image.
    QImage find(const std::string& url, const PictureShape& shape);
    void insert(const std::string& url, const PictureShape& shape, const QImage& picture);
    void clear();

private:
    DecodedCache();
    static QByteArray keyOf(const std::string& url, const PictureShape& shape);

    std::mutex mutex_;
    QCache<QByteArray, QImage> pictures_;
};

} // namespace pixmill
