#include "pixmill/DecodePicture.h"

#include "pixmill/ImageFetch.h"

#include <helmkit/input_file.h>

#include <QFile>
#include <QImageReader>
#include <QPainter>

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

QImage decodePicture(const QString& path, const PictureShape& wanted, std::function<bool()> cancelled)
{
    // Only a picture file: a FIFO or a device in its place would hold the decoder.
    helmkit::InputFile in(path.toStdString(), kMaxPictureBytes);
    if (!in.isOpen())
        return QImage();
    CancellableFile file(std::move(cancelled));
    // Unbuffered, so that each of the decoder's reads asks whether to go on.
    if (!file.open(in.release(), QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
        return QImage();
    QImageReader reader(&file);
    // What a reader that cannot tell the size beforehand may hold while it decodes.
    reader.setAllocationLimit(static_cast<int>(kMaxPicturePixels * 4 >> 20));
    // Readers that can (JPEG) decode only the part and at the size wanted; the others
    // are cut and scaled by QImageReader after decoding.
    const QSize source = reader.size();
    if (source.isValid() && !withinBounds(source))
        return QImage();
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
