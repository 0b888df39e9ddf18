#include "Reckoning.h"

#include <algorithm>

namespace pixmill {

namespace {

// The bytes of a colour table that the flags say follows.
qint64 colourTableBytes(uchar flags)
{
    return (flags & 0x80) ? 3 * (qint64(2) << (flags & 0x07)) : 0;
}

// Where the sub-blocks from `at` on end (after their empty block); -1 at the end of the
// file, -2 when the source stopped.
qint64 afterSubBlocks(const PictureSource& file, qint64 at)
{
    for (;;) {
        const auto size = file.read(at, 1);
        if (!size)
            return -2;
        if (size->isEmpty())
            return -1;
        at += 1 + uchar(size->at(0));
        if (uchar(size->at(0)) == 0)
            return at;
    }
}

} // namespace

// Only the first frame is decoded (the reader reads one picture), onto a canvas of the
// logical screen's size, or of the frame's extent when the screen has none: four bytes
// a pixel, converted in place. The blocks before the first frame are walked; what
// follows it is never read.
Reckoning reckonGif(const PictureSource& file)
{
    const auto screen = file.read(0, 13);
    if (!screen)
        return Reckoning::stopped(file);
    if (screen->size() < 13)
        return Reckoning::refusedFor(QStringLiteral("a GIF file cut short"));
    const int screenWidth = static_cast<int>(littleEndian16(screen->constData() + 6));
    const int screenHeight = static_cast<int>(littleEndian16(screen->constData() + 8));
    for (qint64 at = 13 + colourTableBytes(uchar(screen->at(10)));;) {
        const auto introducer = file.read(at, 1);
        if (!introducer)
            return Reckoning::stopped(file);
        if (introducer->isEmpty() || uchar(introducer->at(0)) == 0x3B)
            return Reckoning::refusedFor(QStringLiteral("a GIF file without a frame"));
        if (uchar(introducer->at(0)) == 0x21) {
            at = afterSubBlocks(file, at + 2);
            if (at == -2)
                return Reckoning::stopped(file);
            if (at == -1)
                return Reckoning::refusedFor(QStringLiteral("a GIF file without a frame"));
            continue;
        }
        if (uchar(introducer->at(0)) != 0x2C)
            return Reckoning::refusedFor(QStringLiteral("a GIF block of an unknown kind"));
        const auto descriptor = file.readExactly(at + 1, 9);
        if (!descriptor)
            return file.stopReason().isEmpty() ? Reckoning::refusedFor(QStringLiteral("a GIF file cut short"))
                                               : Reckoning::stopped(file);
        const int left = static_cast<int>(littleEndian16(descriptor->constData()));
        const int top = static_cast<int>(littleEndian16(descriptor->constData() + 2));
        const int width = static_cast<int>(littleEndian16(descriptor->constData() + 4));
        const int height = static_cast<int>(littleEndian16(descriptor->constData() + 6));
        Reckoning reckoning;
        reckoning.format = "gif";
        const bool hasScreen = screenWidth > 0 && screenHeight > 0;
        reckoning.size = hasScreen ? QSize(screenWidth, screenHeight) : QSize(width, height);
        // The larger of the two, whatever the reader makes of a frame beyond the screen.
        const QSize canvas(std::max(screenWidth, left + width), std::max(screenHeight, top + height));
        if (!withinPictureBounds(canvas))
            return Reckoning::refusedFor(QStringLiteral("a GIF frame of %1 x %2 pixels at %3, %4, beyond the bounds")
                                             .arg(width)
                                             .arg(height)
                                             .arg(left)
                                             .arg(top));
        reckoning.bytesPerPixel = 4;
        reckoning.fixedBytes = 4 * (qint64(canvas.width()) * canvas.height()
                                    - qint64(reckoning.size.width()) * reckoning.size.height());
        return reckoning;
    }
}

} // namespace pixmill
