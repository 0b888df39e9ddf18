#pragma once

#include "pixmill/PictureShape.h"

#include <QImage>
#include <QString>

#include <functional>

namespace pixmill {

// How a decoding ended.
enum class DecodeEnd {
    Decoded,
    // The file is no picture the program shows (PNG, JPEG, GIF, BMP, ICO and CUR, SVG
    // gzipped or not), its cost cannot be told from its structure, or its picture is
    // beyond the bounds or would hold more than the whole budget.
    Refused,
    // The file cannot be read, or its decoder failed on it.
    Failed,
    // `cancelled` said so.
    GivenUp,
};

struct DecodedPicture {
    // Null unless decoded.
    QImage picture;
    DecodeEnd end = DecodeEnd::Failed;
    // Why it was not decoded, for a log line.
    QString why;
    // The share of the budget the decoding took, in bytes; 0 when it took none.
    qint64 cost = 0;
};

// Reads the picture file and makes it into the shape: cut to the shape's proportions
// when it asks for that, scaled smoothly to its pixel size, its corners rounded with
// antialiased transparent edges, and its device pixel ratio set. The image is in the
// format a QPixmap keeps (premultiplied ARGB32 with transparency, else RGB32), so that
// the GUI thread turns it into a pixmap without converting a pixel. An SVG document is
// drawn at the shape's pixel size.
//
// Before any decoder reads the file, its whole cost is told from its own structure:
// the format by its first bytes (never by its name), the picture's size from what its
// decoder reads (an icon's own picture, not its directory; a JPEG's frame and every
// scan; the first frame of a GIF, the only one decoded; an SVG document's elements,
// texts and attributes, inflated by a bounded inflate of our own), and what the
// decoder holds beside the pixels (a JPEG's coefficients when they come in more than
// one scan, a PNG's texts and profile, an SVG document's parsed elements). A file
// whose cost cannot be told so is refused, and so is every other format.
//
// Every decode of the process shares one memory budget, kDecodeBudgetBytes: with the
// cost told, a decode waits until it fits beside what the decodes running on other
// threads hold, and only then hands the file to its decoder.
//
// The decoding is given up when `cancelled` returns true while it waits for the budget,
// at one of the reads of the file (the reckoning's and the decoder's: every decoder
// reads its file piece by piece as it works), or between two bands of an SVG drawing:
// it then ends within one read or band. What runs between two of those is bounded by
// the bounds below. Safe on any thread; `cancelled` is called on the calling thread.
DecodedPicture decodePicture(const QString& path, const PictureShape& shape, std::function<bool()> cancelled = {});

// Tells, without decoding it, whether decodePicture would decode the file at the
// smallest shape: Decoded with a null picture and the cost it would take; otherwise how
// decodePicture would end before its decoder ran.
DecodedPicture measurePicture(const QString& path, std::function<bool()> cancelled = {});

// The largest picture decodePicture takes: far beyond any cover, screenshot or slide.
// A picture of 30000 x 30000 pixels, a few MiB of PNG, took seconds of a processor to
// decode and gigabytes to hold.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = qint64(64) << 20;

// What the decodes of the process hold at once: a picture of 8000 x 8000 pixels
// decoded whole fits, alone. Covers an 8000 x 8000 PNG each, decoded on every thread
// at once, took the program to 3.4 GB.
inline constexpr qint64 kDecodeBudgetBytes = qint64(256) << 20;

} // namespace pixmill
