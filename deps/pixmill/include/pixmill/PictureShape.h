#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

namespace pixmill {

// How a picture fills the size it is made for.
enum class Fit {
    // The whole picture, stretched to the size.
    Stretch,
    // First cut to the size's proportions (see cropRect), then scaled to it.
    Crop,
    // As Crop, for the size turned a quarter (width and height swapped) when the picture
    // is upright (taller than wide) and the size is not, or the other way round.
    CropTurned,
};

// What a decoded picture is made into before it is handed over: the size it is drawn
// at on a screen of the given pixel ratio, and its corner radius.
struct PictureShape {
    // The drawn size in device-independent pixels; an empty size keeps the picture's own.
    QSize size;
    qreal devicePixelRatio = 1.0;
    // Corner radius in device-independent pixels; 0 leaves the corners square.
    int radius = 0;
    Fit fit = Fit::Stretch;

    // The size in device pixels.
    QSize pixelSize() const { return size * devicePixelRatio; }

    // The shape that a picture of the given size is made into: CropTurned becomes Crop,
    // for the size turned when the picture's orientation asks for it.
    PictureShape forPicture(QSize picture) const;

    bool operator==(const PictureShape&) const = default;
};

// The part of a picture of size `source` that has the proportions of `target`: the full
// height, centred across, when the picture is relatively wider; else the full width from
// the top. The whole picture when the height-to-width ratios differ by less than 0.01.
QRect cropRect(QSize source, QSize target);

} // namespace pixmill
