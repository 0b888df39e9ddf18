#pragma once

#include "pixmill/PictureShape.h"

#include <QImage>
#include <QString>

namespace pixmill {

// Reads the picture file and makes it into the shape: cut to the shape's proportions
// when it asks for that, scaled smoothly to its pixel size, its corners rounded with
// antialiased transparent edges, and its device pixel ratio set. The image is in the
// format a QPixmap keeps (premultiplied ARGB32 with transparency, else RGB32), so that
// the GUI thread turns it into a pixmap without converting a pixel.
// A null image when the file cannot be read as a picture. Safe on any thread.
QImage decodePicture(const QString& path, const PictureShape& shape);

} // namespace pixmill
