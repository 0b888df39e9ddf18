#pragma once

#include "pixmill/DecodePicture.h"

#include <QImage>

namespace pixmill {

// The picture with its corners rounded to the radius (in its own pixels), with
// antialiased transparent edges: a new premultiplied ARGB32 image.
QImage roundedCorners(const QImage& picture, qreal radius);

// The ends of a decoding that made no picture.
DecodedPicture refusedPicture(QString why);
DecodedPicture failedPicture(QString why);
DecodedPicture givenUpPicture();
// Refused: decoding would hold `cost` bytes, more than the whole budget.
DecodedPicture tooCostly(qint64 cost);

qint64 pixelsOf(QSize size);
// What making the decoded picture into the shape adds: its copy scaled to the shape's
// size when it has one, and the rounded copy when the shape rounds its corners.
qint64 madeBytes(const PictureShape& shape, QSize source);

} // namespace pixmill
