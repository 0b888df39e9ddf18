#pragma once

#include "PictureSource.h"

#include <QByteArray>
#include <QSize>
#include <QString>

namespace pixmill {

// What decoding a picture file will hold, told from the file's own structure before any
// decoder reads it: the reader to decode it with, the part of the file that reader
// reads, the size of the picture it makes, and the bytes it holds beside that picture.
// Or why the file is refused: a format the program does not show, a structure the
// decoder cannot read or whose cost cannot be told, a picture beyond the bounds.
struct Reckoning {
    // The reader's format ("png", "jpeg", "gif", "bmp", "ico", "cur"; "svg" for an
    // SVG document, drawn by the SVG renderer); empty when the file is refused.
    QByteArray format;
    // Why the file is refused, for a log line; empty when it is not.
    QString refusal;
    // The reckoning was given up (the decoding was): no refusal of the file.
    bool givenUp = false;

    // The picture the reader makes at full size.
    QSize size;
    // The part of the file the reader reads (the picture inside an icon); the whole
    // file when the length is negative.
    qint64 offset = 0;
    qint64 length = -1;
    // The reader decodes the picture scaled by 1/2, 1/4 or 1/8 when asked for a smaller
    // size (JPEG).
    bool scalesWhileDecoding = false;
    // What decoding holds per pixel it decodes, the copy in the pixmap's 32-bit format
    // included when the reader makes another format.
    int bytesPerPixel = 4;
    // What decoding holds beside the pixels: a JPEG's coefficients and rows, a PNG's
    // rows and texts, an SVG document's parsed elements.
    qint64 fixedBytes = 0;
    // The SVG document to draw (inflated when the file is gzipped).
    QByteArray document;

    bool refused() const { return format.isEmpty(); }

    static Reckoning refusedFor(QString why);
    // The reckoning of a source that stopped: given up, or refused with the source's reason.
    static Reckoning stopped(const PictureSource& source);
};

// The reckoning of the file, whatever its format (told by its first bytes, never by a
// name).
Reckoning reckonPicture(const PictureSource& file);

// The reckoning of each format from the file's first byte on, the format told already.
Reckoning reckonPng(const PictureSource& file);
Reckoning reckonJpeg(const PictureSource& file);
Reckoning reckonGif(const PictureSource& file);
Reckoning reckonBmp(const PictureSource& file);
Reckoning reckonIcon(const PictureSource& file);
Reckoning reckonSvg(const PictureSource& file, bool gzipped);
// The bitmap of an icon's entry: a BITMAPINFOHEADER and its pixels, with the mask below.
Reckoning reckonIconBitmap(const PictureSource& entry);

// Whether a picture of that size is within the bounds of decodePicture.
bool withinPictureBounds(QSize size);
// The reckoning, refused when its picture is beyond the bounds of decodePicture.
Reckoning withinBounds(Reckoning reckoning);

} // namespace pixmill
