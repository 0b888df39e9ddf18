#pragma once

#include "pixmill/PictureShape.h"

#include <QImage>
#include <QString>

#include <functional>

namespace pixmill {

// Reads the picture file and makes it into the shape: cut to the shape's proportions
// when it asks for that, scaled smoothly to its pixel size, its corners rounded with
// antialiased transparent edges, and its device pixel ratio set. The image is in the
// format a QPixmap keeps (premultiplied ARGB32 with transparency, else RGB32), so that
// the GUI thread turns it into a pixmap without converting a pixel. An SVG document is
// drawn at the shape's pixel size.
//
// Every decode of the process shares one memory budget, kDecodeBudgetBytes: before it
// allocates, a decode reckons what it will hold at its peak (the picture as its decoder
// makes it, the coefficients a progressive JPEG keeps, the picture it is made into)
// and waits until that fits beside what the decodes running on other threads hold.
//
// A null image when the file cannot be read as a picture; when it declares more than
// kMaxPictureSide pixels across or down or more than kMaxPicturePixels in all, or
// would hold more than the whole budget (refused before a pixel is decoded); and when
// `cancelled` returns true while it waits for the budget or at one of the reads the
// decoder makes while it works, or between two bands of an SVG drawing (the decoding
// then ends within one read or band). Safe on any thread; `cancelled` is called on
// the calling thread.
QImage decodePicture(const QString& path, const PictureShape& shape, std::function<bool()> cancelled = {});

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
