#include "Reckoning.h"

#include <cstdlib>
#include <limits>

namespace pixmill {

namespace {

bool knownBitmapDepth(quint32 depth)
{
    return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32;
}

// The compressions the reader decodes: none, run lengths of 8 and 4 bits, bit fields.
// A JPEG or PNG inside a BMP is not read.
bool knownCompression(quint32 compression, quint32 depth)
{
    switch (compression) {
    case 0:
        return true;
    case 1:
        return depth == 8;
    case 2:
        return depth == 4;
    case 3:
        return depth == 16 || depth == 32;
    default:
        return false;
    }
}

struct BitmapHeader {
    qint64 width = 0;
    qint64 height = 0; // negative: rows from the top down
    quint32 depth = 0;
    quint32 compression = 0;
    quint32 colours = 0;
};

// The BITMAPCOREHEADER (12 bytes) or a BITMAPINFOHEADER and its later versions.
std::optional<BitmapHeader> parseBitmapHeader(const QByteArray& header)
{
    if (header.size() < 12)
        return std::nullopt;
    const quint32 size = littleEndian32(header.constData());
    BitmapHeader parsed;
    if (size == 12) {
        parsed.width = littleEndian16(header.constData() + 4);
        parsed.height = littleEndian16(header.constData() + 6);
        parsed.depth = littleEndian16(header.constData() + 10);
        return parsed;
    }
    if ((size != 40 && size != 52 && size != 56 && size != 64 && size != 108 && size != 124) || header.size() < 36)
        return std::nullopt;
    parsed.width = static_cast<qint32>(littleEndian32(header.constData() + 4));
    parsed.height = static_cast<qint32>(littleEndian32(header.constData() + 8));
    parsed.depth = littleEndian16(header.constData() + 14);
    parsed.compression = littleEndian32(header.constData() + 16);
    parsed.colours = littleEndian32(header.constData() + 32);
    return parsed;
}

QString bitmapRefusal(const BitmapHeader& header)
{
    if (!knownBitmapDepth(header.depth) || !knownCompression(header.compression, header.depth))
        return QStringLiteral("a bitmap of %1 bits a pixel in compression %2, which the reader does not decode")
            .arg(header.depth)
            .arg(header.compression);
    if (header.width <= 0 || header.height == 0 || header.height == std::numeric_limits<qint32>::min())
        return QStringLiteral("a bitmap of %1 x %2 pixels").arg(header.width).arg(header.height);
    if (header.depth <= 8 && header.colours > 256)
        return QStringLiteral("a bitmap of %1 bits a pixel with %2 colours").arg(header.depth).arg(header.colours);
    return QString();
}

QSize sizeOf(qint64 width, qint64 height)
{
    constexpr qint64 kMost = std::numeric_limits<int>::max();
    return QSize(static_cast<int>(std::min(width, kMost)), static_cast<int>(std::min(std::abs(height), kMost)));
}

} // namespace

// The reader makes the picture at the size its header gives, whatever its run lengths
// say: one byte a pixel for up to eight bits (then its 32-bit copy), four otherwise; and
// a row it reads.
Reckoning reckonBmp(const PictureSource& file)
{
    const auto head = file.read(14, 40);
    if (!head)
        return Reckoning::stopped(file);
    const auto header = parseBitmapHeader(*head);
    if (!header)
        return Reckoning::refusedFor(QStringLiteral("a BMP file of an unknown header"));
    const QString refusal = bitmapRefusal(*header);
    if (!refusal.isEmpty())
        return Reckoning::refusedFor(refusal);
    Reckoning reckoning;
    reckoning.format = "bmp";
    reckoning.size = sizeOf(header->width, header->height);
    reckoning.bytesPerPixel = header->depth <= 8 ? 1 + 4 : 4;
    reckoning.fixedBytes = header->width * 4 * 2 + 256 * 4;
    return reckoning;
}

// The reader makes an icon's bitmap at the width and half the height its header gives
// (the lower half is the mask): the picture, its mask and its 32-bit copy.
Reckoning reckonIconBitmap(const PictureSource& entry)
{
    const auto head = entry.read(0, 40);
    if (!head)
        return Reckoning::stopped(entry);
    const auto header = parseBitmapHeader(*head);
    if (!header || littleEndian32(head->constData()) != 40)
        return Reckoning::refusedFor(QStringLiteral("an icon's picture that is neither PNG nor a bitmap"));
    const QString refusal = bitmapRefusal(*header);
    if (!refusal.isEmpty())
        return Reckoning::refusedFor(QStringLiteral("an icon's picture: ") + refusal);
    if (header->compression != 0 || header->height < 2)
        return Reckoning::refusedFor(QStringLiteral("an icon's bitmap the reader does not decode"));
    Reckoning reckoning;
    reckoning.format = "ico";
    reckoning.size = sizeOf(header->width, header->height / 2);
    reckoning.bytesPerPixel = 4 + 4 + 1;
    reckoning.fixedBytes = header->width * 4 * 2 + 256 * 4;
    return reckoning;
}

} // namespace pixmill
