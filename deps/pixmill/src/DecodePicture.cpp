#include "pixmill/DecodePicture.h"

#include "DecodeBudget.h"
#include "pixmill/ImageFetch.h"

#include <helmkit/input_file.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

#include <unistd.h>

namespace pixmill {

namespace {

// The picture file, whose reads fail once the decoding is given up: every decoder
// reads its file piece by piece as it works, and ends with an error at a failed read.
class CancellableFile : public QFile {
public:
    explicit CancellableFile(std::function<bool()> cancelled) : cancelled_(std::move(cancelled)) {}

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (cancelled_ && cancelled_())
            return -1;
        return QFile::readData(data, maxSize);
    }

private:
    const std::function<bool()> cancelled_;
};

bool withinBounds(QSize size)
{
    return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide
        && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

// True when the JPEG file's frame is progressive (SOF2, SOF6, SOF10, SOF14), or when
// its head does not tell: the decoder of a progressive JPEG holds every coefficient of
// the picture, two bytes each per colour, however small the picture it makes.
// Read from the file the decoder reads, without moving its position.
bool progressiveJpeg(const QFile& file)
{
    QByteArray head(256 * 1024, Qt::Uninitialized);
    const ssize_t read = ::pread(file.handle(), head.data(), static_cast<size_t>(head.size()), 0);
    head.truncate(read > 0 ? static_cast<qsizetype>(read) : 0);
    const auto byte = [&head](qsizetype i) { return static_cast<uchar>(head.at(i)); };
    for (qsizetype at = 2; at + 4 <= head.size();) {
        if (byte(at) != 0xFF)
            break;
        const uchar marker = byte(at + 1);
        if (marker == 0xFF) {
            ++at;
            continue;
        }
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return (marker & 0x03) == 0x02;
        at += 2 + ((byte(at + 2) << 8) | byte(at + 3));
    }
    return true;
}

// What decoding the picture holds at its peak, in bytes: what the decoder makes, a
// copy in the pixmap's format when that needs one, and the picture made of it with its
// rounded copy. `native`: the reader cuts and scales while it decodes (JPEG).
qint64 decodeCost(const QImageReader& reader, const QFile& file, QSize source, QSize made, bool native)
{
    const qint64 madeBytes = 2 * 4 * pixelsOf(made.isEmpty() ? source : made);
    if (native) {
        // The reader decodes at a size of at most twice the one wanted across and down,
        // and smooths the rest.
        const qint64 decoded = 4 * std::min(pixelsOf(source), 4 * pixelsOf(made.isEmpty() ? source : made));
        return (progressiveJpeg(file) ? 6 * pixelsOf(source) : 0) + decoded + madeBytes;
    }
    const int depth = QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel();
    const qint64 decodedBytes = depth > 0 ? std::max(1, depth / 8) : 8;
    return pixelsOf(source) * (decodedBytes + (decodedBytes == 4 ? 0 : 4)) + madeBytes;
}

// The part of a 32-bit image, without copying its pixels.
QImage part(const QImage& image, const QRect& rect)
{
    if (rect == image.rect())
        return image;
    return QImage(image.constScanLine(rect.y()) + rect.x() * 4, rect.width(), rect.height(), image.bytesPerLine(),
                  image.format());
}

QImage rounded(const QImage& picture, qreal radius)
{
    QImage canvas(picture.size(), QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(picture));
    painter.drawRoundedRect(QRectF(canvas.rect()), radius, radius);
    return canvas;
}

// Rows of an SVG picture drawn at a time: the drawing stops between two of them once
// the decoding is given up, as no drawing of a whole document could.
constexpr int kSvgBandRows = 32;

// The SVG document drawn at the shape's size (its own when the shape has none), cut
// as the shape asks; null when it cannot be read, is out of bounds, finds no room in
// the budget or is given up.
QImage svgPicture(QIODevice& file, const PictureShape& wanted, const std::function<bool()>& cancelled)
{
    QSvgRenderer renderer(file.readAll());
    if (!renderer.isValid() || (cancelled && cancelled()))
        return QImage();
    const QSize source = renderer.defaultSize();
    if (source.isEmpty() || !withinBounds(source))
        return QImage();
    const PictureShape shape = wanted.forPicture(source);
    const QSize pixels = shape.pixelSize().isEmpty() ? source : shape.pixelSize();
    const auto share = DecodeShare::take(2 * 4 * pixelsOf(pixels), cancelled);
    if (!share)
        return QImage();
    if (shape.fit == Fit::Crop && !shape.size.isEmpty()) {
        const QRect cut = cropRect(source, shape.size);
        const QRectF box = renderer.viewBoxF();
        const qreal sx = box.width() / source.width();
        const qreal sy = box.height() / source.height();
        renderer.setViewBox(QRectF(box.x() + cut.x() * sx, box.y() + cut.y() * sy, cut.width() * sx, cut.height() * sy));
    }
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    for (int top = 0; top < pixels.height(); top += kSvgBandRows) {
        if (cancelled && cancelled())
            return QImage();
        painter.setClipRect(0, top, pixels.width(), kSvgBandRows);
        renderer.render(&painter, QRectF(QPointF(0, 0), pixels));
    }
    painter.end();
    if (shape.radius > 0)
        image = rounded(image, shape.radius * shape.devicePixelRatio);
    image.setDevicePixelRatio(shape.devicePixelRatio);
    return image;
}

} // namespace

QImage decodePicture(const QString& path, const PictureShape& wanted, std::function<bool()> cancelled)
{
    // Only a picture file: a FIFO or a device in its place would hold the decoder.
    helmkit::InputFile in(path.toStdString(), kMaxPictureBytes);
    if (!in.isOpen())
        return QImage();
    CancellableFile file(cancelled);
    // Unbuffered, so that each of the decoder's reads asks whether to go on.
    if (!file.open(in.release(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return QImage();
    QImageReader reader(&file);
    const QByteArray format = reader.format();
    if (format == "svg" || format == "svgz") {
        file.seek(0);
        return svgPicture(file, wanted, cancelled);
    }
    // What a reader that cannot tell the size beforehand may hold while it decodes.
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 >> 20));
    const QSize source = reader.size();
    if (source.isValid() && !withinBounds(source))
        return QImage();
    PictureShape shape = wanted.forPicture(source);
    // The JPEG reader decodes only the part and at the size wanted; the others decode
    // the whole picture, which is cut and scaled here.
    const bool native = format == "jpeg" && source.isValid() && !shape.pixelSize().isEmpty();
    const qint64 cost = source.isValid() ? decodeCost(reader, file, source, shape.pixelSize(), native)
                                         : kDecodeBudgetBytes;
    const auto share = DecodeShare::take(cost, cancelled);
    if (!share)
        return QImage();
    if (native) {
        if (shape.fit == Fit::Crop)
            reader.setClipRect(cropRect(source, shape.size));
        reader.setScaledSize(shape.pixelSize());
    }
    QImage image = reader.read();
    if (image.isNull() || (cancelled && cancelled()))
        return QImage();
    // In the pixmap's format before it is cut and scaled: in place for the 32-bit formats,
    // and the smoothing then converts no copy of the whole picture.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (!source.isValid())
        shape = wanted.forPicture(image.size());
    const QSize pixels = shape.pixelSize();
    if (!pixels.isEmpty() && image.size() != pixels) {
        const QRect cut = shape.fit == Fit::Crop ? cropRect(image.size(), shape.size) : image.rect();
        image = part(image, cut).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (shape.radius > 0)
        image = rounded(image, shape.radius * shape.devicePixelRatio);
    image.setDevicePixelRatio(shape.devicePixelRatio);
    return image;
}

} // namespace pixmill
