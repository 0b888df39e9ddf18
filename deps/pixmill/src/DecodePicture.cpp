#include "pixmill/DecodePicture.h"

#include <QImageReader>
#include <QPainter>

namespace pixmill {

namespace {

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

} // namespace

QImage decodePicture(const QString& path, const PictureShape& wanted)
{
    QImageReader reader(path);
    // Readers that can (JPEG) decode only the part and at the size wanted; the others
    // are cut and scaled by QImageReader after decoding.
    const QSize source = reader.size();
    PictureShape shape = wanted.forPicture(source);
    if (!shape.pixelSize().isEmpty() && source.isValid()) {
        if (shape.fit == Fit::Crop)
            reader.setClipRect(cropRect(source, shape.size));
        reader.setScaledSize(shape.pixelSize());
    }
    QImage image = reader.read();
    if (image.isNull())
        return image;
    // A reader that could not tell the size beforehand read the whole picture.
    if (!source.isValid())
        shape = wanted.forPicture(image.size());
    const QSize pixels = shape.pixelSize();
    if (!pixels.isEmpty() && image.size() != pixels) {
        if (shape.fit == Fit::Crop)
            image = image.copy(cropRect(image.size(), shape.size));
        image = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (shape.radius > 0)
        image = rounded(image, shape.radius * shape.devicePixelRatio);
    else
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                              : QImage::Format_RGB32);
    image.setDevicePixelRatio(shape.devicePixelRatio);
    return image;
}

} // namespace pixmill
