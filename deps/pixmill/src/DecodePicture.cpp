#include "pixmill/DecodePicture.h"

#include "DecodeBudget.h"
#include "DrawSvg.h"
#include "MadePicture.h"
#include "PictureDevice.h"
#include "Reckoning.h"
#include "pixmill/ImageFetch.h"

#include <helmkit/input_file.h>

#include <QImageReader>
#include <QPainter>

#include <QtMath>

#include <algorithm>
#include <optional>
#include <variant>

namespace pixmill {

namespace {

// What telling a file's cost may read of it, and spend inflating its parts: its bytes
// twice over and a margin, whatever its structure points at again and again.
qint64 reckoningAllowance(qint64 fileSize)
{
    return 2 * fileSize + (qint64(32) << 20);
}

// The size a reader that scales while it decodes (JPEG) is asked for: the whole
// picture at the scale that makes the part the shape keeps its size (never above the
// picture's own). Asking such a reader for a part instead decodes that part at full size.
QSize scaledReadSize(QSize source, const PictureShape& shape)
{
    const QSize made = shape.pixelSize();
    if (made.isEmpty())
        return source;
    if (shape.fit == Fit::Stretch)
        return made.boundedTo(source);
    const QSize kept = cropRect(source, shape.size).size();
    const qreal scale = std::max(qreal(made.width()) / kept.width(), qreal(made.height()) / kept.height());
    if (scale >= 1)
        return source;
    return QSize(std::max(1, qCeil(source.width() * scale)), std::max(1, qCeil(source.height() * scale)));
}

// What such a reader decodes for a scaled read: the picture scaled by the largest of
// 1/2, 1/4 and 1/8 that keeps it at least as large as asked, and then, when that is not
// the size asked, the picture scaled to it.
qint64 scaledReadPixels(QSize source, QSize asked)
{
    if (asked == source)
        return pixelsOf(source);
    int denominator = 1;
    while (denominator < 8 && source.width() / (denominator * 2) >= asked.width()
           && source.height() / (denominator * 2) >= asked.height())
        denominator *= 2;
    const auto down = [denominator](int side) { return (side + denominator - 1) / denominator; };
    const QSize decoded(down(source.width()), down(source.height()));
    return pixelsOf(decoded) + (decoded == asked ? 0 : pixelsOf(asked));
}

// What decoding holds at its peak, in bytes: what the decoder holds beside the pixels,
// the pixels it decodes (with their copy in the pixmap's format when it makes another),
// the picture scaled to the shape's size when it has one, and its rounded copy when
// the shape rounds its corners.
qint64 decodeCost(const Reckoning& reckoning, const PictureShape& shape)
{
    const qint64 decoded = reckoning.scalesWhileDecoding
        ? scaledReadPixels(reckoning.size, scaledReadSize(reckoning.size, shape))
        : pixelsOf(reckoning.size);
    return reckoning.fixedBytes + decoded * reckoning.bytesPerPixel + madeBytes(shape, reckoning.size);
}

// The part of a 32-bit image, without copying its pixels.
QImage part(const QImage& image, const QRect& rect)
{
    if (rect == image.rect())
        return image;
    return QImage(image.constScanLine(rect.y()) + rect.x() * 4, rect.width(), rect.height(), image.bytesPerLine(),
                  image.format());
}

DecodedPicture decodeRaster(const PictureSource& file, const Reckoning& reckoning, const PictureShape& wanted,
                            const std::function<bool()>& cancelled)
{
    PictureShape shape = wanted.forPicture(reckoning.size);
    const qint64 cost = decodeCost(reckoning, shape);
    const auto share = DecodeShare::take(cost, cancelled);
    if (!share)
        return cost > kDecodeBudgetBytes ? tooCostly(cost) : givenUpPicture();
    // A reader allocates its picture only below this limit, process-wide: the bound of
    // a picture decoded whole, a net behind the reckoning.
    static const bool limited = [] {
        QImageReader::setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 >> 20));
        return true;
    }();
    Q_UNUSED(limited);
    PictureDevice device(file.window(reckoning.offset, reckoning.length).forDecoder());
    device.open(QIODevice::ReadOnly);
    // The reader of the format reckoned, and no other.
    QImageReader reader(&device, reckoning.format);
    reader.setAutoDetectImageFormat(false);
    // The JPEG reader decodes the whole picture at about the size wanted; the others
    // decode it at its own. It is cut and scaled here.
    if (reckoning.scalesWhileDecoding && scaledReadSize(reckoning.size, shape) != reckoning.size)
        reader.setScaledSize(scaledReadSize(reckoning.size, shape));
    QImage image = reader.read();
    if (cancelled && cancelled())
        return givenUpPicture();
    if (image.isNull()) {
        const QString format = QString::fromLatin1(reckoning.format);
        DecodedPicture failed =
            failedPicture(QStringLiteral("the %1 reader failed: %2").arg(format, reader.errorString()));
        failed.cost = cost;
        return failed;
    }
    // In the pixmap's format before it is cut and scaled: in place for the 32-bit formats,
    // and the smoothing then converts no copy of the whole picture.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    shape = wanted.forPicture(image.size());
    const QSize pixels = shape.pixelSize();
    if (!pixels.isEmpty() && image.size() != pixels) {
        const QRect cut = shape.fit == Fit::Crop ? cropRect(image.size(), shape.size) : image.rect();
        image = part(image, cut).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (shape.radius > 0)
        image = roundedCorners(image, shape.radius * shape.devicePixelRatio);
    image.setDevicePixelRatio(shape.devicePixelRatio);
    return {image, DecodeEnd::Decoded, QString(), cost};
}

} // namespace

qint64 pixelsOf(QSize size)
{
    return qint64(size.width()) * size.height();
}

qint64 madeBytes(const PictureShape& shape, QSize source)
{
    const QSize made = shape.pixelSize();
    const qint64 scaled = made.isEmpty() ? 0 : 4 * pixelsOf(made);
    const qint64 rounded = shape.radius > 0 ? 4 * pixelsOf(made.isEmpty() ? source : made) : 0;
    return scaled + rounded;
}

QImage roundedCorners(const QImage& picture, qreal radius)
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

DecodedPicture refusedPicture(QString why)
{
    return {QImage(), DecodeEnd::Refused, std::move(why), 0};
}

DecodedPicture failedPicture(QString why)
{
    return {QImage(), DecodeEnd::Failed, std::move(why), 0};
}

DecodedPicture tooCostly(qint64 cost)
{
    return refusedPicture(
        QStringLiteral("decoding it would hold %1 bytes, more than the budget of every decode together").arg(cost));
}

DecodedPicture givenUpPicture()
{
    return {QImage(), DecodeEnd::GivenUp, QStringLiteral("given up"), 0};
}

namespace {

// The reckoning of the file, or how its decoding ends without one.
std::variant<Reckoning, DecodedPicture> reckonFile(const QString& path, const std::function<bool()>& cancelled,
                                                   std::optional<PictureSource>& file)
{
    // Only a picture file: a FIFO or a device in its place would hold the decoder.
    helmkit::InputFile in(path.toStdString(), kMaxPictureBytes);
    if (!in.isOpen())
        return in.failure() == helmkit::ReadFailure::TooLarge ? refusedPicture(QString::fromStdString(in.failureText()))
                                                              : failedPicture(QString::fromStdString(in.failureText()));
    const auto size = static_cast<qint64>(in.size());
    file.emplace(in.release(), size, reckoningAllowance(size), cancelled);
    Reckoning reckoning = reckonPicture(*file);
    if (reckoning.givenUp)
        return givenUpPicture();
    if (reckoning.refused())
        return refusedPicture(reckoning.refusal);
    return reckoning;
}

} // namespace

DecodedPicture decodePicture(const QString& path, const PictureShape& wanted, std::function<bool()> cancelled)
{
    std::optional<PictureSource> file;
    auto reckoned = reckonFile(path, cancelled, file);
    if (auto* ended = std::get_if<DecodedPicture>(&reckoned))
        return std::move(*ended);
    const Reckoning& reckoning = std::get<Reckoning>(reckoned);
    if (reckoning.format == "svg")
        return drawSvg(reckoning, wanted, cancelled);
    return decodeRaster(*file, reckoning, wanted, cancelled);
}

DecodedPicture measurePicture(const QString& path, std::function<bool()> cancelled)
{
    std::optional<PictureSource> file;
    auto reckoned = reckonFile(path, cancelled, file);
    if (auto* ended = std::get_if<DecodedPicture>(&reckoned))
        return std::move(*ended);
    const Reckoning& reckoning = std::get<Reckoning>(reckoned);
    const PictureShape smallest{QSize(1, 1)};
    const qint64 cost = reckoning.format == "svg" ? svgCost(reckoning, smallest)
                                                  : decodeCost(reckoning, smallest);
    if (cost > kDecodeBudgetBytes)
        return tooCostly(cost);
    return {QImage(), DecodeEnd::Decoded, QString(), cost};
}

} // namespace pixmill
