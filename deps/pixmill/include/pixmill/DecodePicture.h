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
// the GUI thread turns it into a pixmap without converting a pixel.
// A null image when the file cannot be read as a picture, when it declares more than
// kMaxPictureSide pixels across or down or more than kMaxPicturePixels in all (refused
// before a pixel is decoded), and when `cancelled` returns true at one of the reads the
// decoder makes while it works (the decoding then ends within one read). Safe on any
// thread; `cancelled` is called on the calling thread.
QImage decodePicture(const QString& path, const PictureShape& shape, std::function<bool()> cancelled = {});

// The largest picture decodePicture takes: far beyond any cover, screenshot or slide,
// and decoded within about a second. A picture of 30000 x 30000 pixels, a few
// MiB of PNG, took seconds of a processor to decode and gigabytes to hold.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr qint64 kMaxPicturePixels = qint64(64) << 20;

} // namespace pixmill
