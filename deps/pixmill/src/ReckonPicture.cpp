/*
 * Picks a reckoner for a file from its first 64 bytes (PNG, JPEG, GIF, BMP, icon or cursor,
 * gzipped or plain SVG), then passes the result through withinBounds. Every reckoning it returns
 * is therefore refused, given up, or of a size within kMaxPictureSide and kMaxPicturePixels. The
 * helpers here also build the refused and given-up results that the format reckoners share.
 */
#include "Reckoning.h"

#include "pixmill/DecodePicture.h"

#include <cstring>

namespace pixmill {

namespace {

bool startsWith(const QByteArray& head, const char* magic, qsizetype length)
{
    // A head shorter than the magic never matches, so a file of fewer bytes than a signature falls
    // through to the next test.
    return head.size() >= length && std::memcmp(head.constData(), magic, static_cast<size_t>(length)) == 0;
}

// The start of an XML document: a byte order mark or blanks, then "<".
bool looksLikeXml(const QByteArray& head)
{
    // A UTF-16 byte order mark counts as XML whatever follows, because the blanks and "<" after it
    // take two bytes each and the byte scan below would miss them.
    if (startsWith(head, "\xFF\xFE", 2) || startsWith(head, "\xFE\xFF", 2))
        return true;
    qsizetype at = startsWith(head, "\xEF\xBB\xBF", 3) ? 3 : 0;
    while (at < head.size() && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    return at < head.size() && head[at] == '<';
}

// The name of a format Qt reads that the program does not show, for the log.
QString otherFormat(const QByteArray& head)
{
    if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7')
        return QStringLiteral("a portable anymap (PBM, PGM, PPM)");
    if (head.contains("#define"))
        return QStringLiteral("an X bitmap (XBM)");
    if (head.contains("XPM"))
        return QStringLiteral("an X pixmap (XPM)");
    return QStringLiteral("no picture format the program shows");
}

} // namespace

Reckoning Reckoning::refusedFor(QString why)
{
    Reckoning refused;
    refused.refusal = std::move(why);
    return refused;
}

Reckoning Reckoning::stopped(const PictureSource& source)
{
    // Giving up wins over any stop reason; otherwise the source's stop reason becomes the
    // refusal's text.
    if (source.givenUp()) {
        Reckoning givenUp;
        givenUp.givenUp = true;
        return givenUp;
    }
    return refusedFor(source.stopReason());
}

bool withinPictureBounds(QSize size)
{
    // The area is multiplied in 64 bits because two sides of 70000 would overflow an int.
    return size.width() <= kMaxPictureSide && size.height() <= kMaxPictureSide
        && qint64(size.width()) * size.height() <= kMaxPicturePixels;
}

Reckoning withinBounds(Reckoning reckoning)
{
    // A refusal passes through unchanged, so its own reason is kept rather than replaced by the
    // pixel checks below.
    if (reckoning.refused())
        return reckoning;
    const QSize size = reckoning.size;
    // Checked before the bounds, because a 0 x 5 picture lies within them yet has nothing to
    // decode.
    if (size.width() < 1 || size.height() < 1)
        return Reckoning::refusedFor(QStringLiteral("a picture without pixels"));
    if (!withinPictureBounds(size))
        return Reckoning::refusedFor(QStringLiteral("a picture of %1 x %2 pixels, beyond the bounds of %3 across or "
                                                    "down and %4 pixels in all")
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(kMaxPictureSide)
                                         .arg(kMaxPicturePixels));
    return reckoning;
}

Reckoning reckonPicture(const PictureSource& file)
{
    const auto read = file.read(0, 64);
    if (!read)
        return Reckoning::stopped(file);
    const QByteArray& head = *read;
    Reckoning reckoning;
    if (startsWith(head, "\x89PNG\r\n\x1a\n", 8))
        reckoning = reckonPng(file);
    else if (startsWith(head, "\xFF\xD8\xFF", 3))
        reckoning = reckonJpeg(file);
    else if (startsWith(head, "GIF87a", 6) || startsWith(head, "GIF89a", 6))
        reckoning = reckonGif(file);
    else if (startsWith(head, "BM", 2))
        reckoning = reckonBmp(file);
    else if (startsWith(head, "\0\0\1\0", 4) || startsWith(head, "\0\0\2\0", 4))
        reckoning = reckonIcon(file);
    else if (startsWith(head, "\x1F\x8B", 2))
        reckoning = reckonSvg(file, true);
    else if (looksLikeXml(head))
        reckoning = reckonSvg(file, false);
    else
        return Reckoning::refusedFor(otherFormat(head));
    // Unknown formats return above; every recognised one is bounded here, including a reckoner's
    // result that already refused.
    return withinBounds(std::move(reckoning));
}

} // namespace pixmill
