/*
 * Writes images into a Windows icon file, each as a PNG-encoded entry. All images are checked and
 * encoded first, so a bad image fails before the file is opened. The directory entries and then
 * the PNG data follow, in the same order.
 */
#include "ico_writer.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>

namespace {

constexpr int kHeaderSize = 6;
constexpr int kEntrySize = 16;

QByteArray toPng(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The directory stores 256 as 0 in its one-byte width and height fields.
quint8 sizeByte(int pixels)
{
    return pixels >= 256 ? 0 : static_cast<quint8>(pixels);
}

} // namespace

bool writeIco(const QString& path, const QList<QImage>& images)
{
    QList<QByteArray> pngs;
    for (const QImage& image : images) {
        if (image.isNull() || image.width() > 256 || image.height() > 256)
            return false;
        pngs.append(toPng(image));
    }

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    // The reserved word, type 1 for an icon, then the entry count.
    out << quint16(0) << quint16(1) << quint16(images.size());

    // Offsets start past the 6-byte header and 16 bytes per entry, so with two images the first
    // PNG starts at 38.
    quint32 offset = kHeaderSize + kEntrySize * images.size();
    for (qsizetype i = 0; i < images.size(); ++i) {
        out << sizeByte(images[i].width()) << sizeByte(images[i].height())
            << quint8(0) << quint8(0)     // no palette, reserved
            << quint16(1) << quint16(32)  // colour planes, bits per pixel
            << quint32(pngs[i].size()) << offset;
        offset += pngs[i].size();
    }
    for (const QByteArray& png : pngs)
        out.writeRawData(png.constData(), png.size());
    // Reports success only when every write went through and the buffered data was flushed to the
    // file.
    return out.status() == QDataStream::Ok && file.flush();
}
