#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

// How one drawing is turned into one picture. The colour swaps are applied to the
// SVG text before rendering, e.g. {"#5c6370", "#3a7bfd"} draws the pressed state of a
// button from the drawing of its normal state; mirroring and the rotation (clockwise,
// in degrees, about the picture's centre) reuse a drawing for its other side.
struct RenderOptions {
    QList<QPair<QString, QString>> colourSwaps;
    bool mirror = false;
    int rotation = 0;
};

// Renders the SVG file at `path` into a transparent ARGB image of `size`.
// Returns a null image when the file cannot be read or is not a valid drawing.
QImage renderSvg(const QString& path, QSize size, const RenderOptions& options = {});
