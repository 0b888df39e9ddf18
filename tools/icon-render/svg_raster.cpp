/*
 * Reads an SVG file, applies the colour swaps to its text, and paints it with Qt's SVG renderer
 * onto a transparent image of the given size, turned and mirrored about its centre.
 */
#include "svg_raster.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

QImage renderSvg(const QString& path, QSize size, const RenderOptions& options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray text = file.readAll();
    // Swaps run in list order on the raw text, so a later swap also sees colours an earlier one
    // wrote.
    for (const auto& [from, to] : options.colourSwaps)
        text.replace(from.toUtf8(), to.toUtf8());

    QSvgRenderer renderer(text);
    if (!renderer.isValid())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moving the origin to the centre before rotating and scaling, then moving it back, makes both
    // turn about the picture's centre.
    painter.translate(size.width() / 2.0, size.height() / 2.0);
    painter.rotate(options.rotation);
    painter.scale(options.mirror ? -1 : 1, 1);
    painter.translate(-size.width() / 2.0, -size.height() / 2.0);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    return image;
}
