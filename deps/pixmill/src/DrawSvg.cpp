/*
 * Draws a reckoned SVG document into a premultiplied ARGB image at the shape's pixel size, after
 * first taking a share of the decode budget sized by svgCost. The cost counts the reckoning's
 * fixed bytes, four bytes a pixel for the drawn image, and four more when corners are rounded. The
 * document is drawn in bands of rows, so a cancellation is noticed between bands. A crop is made
 * by narrowing the renderer's view box, not by cutting the finished image.
 */
#include "DrawSvg.h"

#include "DecodeBudget.h"
#include "MadePicture.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace pixmill {

namespace {

// Rows of an SVG picture drawn at a time: the drawing stops between two of them once
// the decoding is given up, as no drawing of a whole document could.
constexpr int kSvgBandRows = 32;

} // namespace

qint64 svgCost(const Reckoning& reckoning, const PictureShape& shape)
{
    // An empty pixel size means the picture's own size. For example, 100 x 50 pixels with a radius
    // costs fixedBytes + 20000 + 20000.
    const QSize pixels = shape.pixelSize().isEmpty() ? reckoning.size : shape.pixelSize();
    return reckoning.fixedBytes + 4 * pixelsOf(pixels) + (shape.radius > 0 ? 4 * pixelsOf(pixels) : 0);
}

DecodedPicture drawSvg(const Reckoning& reckoning, const PictureShape& wanted, const std::function<bool()>& cancelled)
{
    const QSize source = reckoning.size;
    const PictureShape shape = wanted.forPicture(source);
    const QSize pixels = shape.pixelSize().isEmpty() ? source : shape.pixelSize();
    const qint64 cost = svgCost(reckoning, shape);
    const auto share = DecodeShare::take(cost, cancelled);
    // When no share is granted, a cost above the whole budget is reported as too costly, and any
    // other refusal as given up.
    if (!share)
        return cost > kDecodeBudgetBytes ? tooCostly(cost) : givenUpPicture();
    // The document reckoned, never the file: the renderer inflates nothing of its own.
    QXmlStreamReader xml(reckoning.document);
    QSvgRenderer renderer;
    if (!renderer.load(&xml)) {
        DecodedPicture failed = failedPicture(QStringLiteral("the SVG renderer refused the document"));
        // The failure still carries the reckoned cost.
        failed.cost = cost;
        return failed;
    }
    if (cancelled && cancelled())
        return givenUpPicture();
    // The crop rectangle, in source units, is scaled into view box units. For example, a 200 x 100
    // source cropped to 100 x 100 gives the cut (50,0,100,100). With a view box of 0 0 400 200, sx
    // and sy are 2, so the new box is (100,0,200,200).
    if (shape.fit == Fit::Crop && !shape.size.isEmpty()) {
        const QRect cut = cropRect(source, shape.size);
        const QRectF box = renderer.viewBoxF();
        const qreal sx = box.width() / source.width();
        const qreal sy = box.height() / source.height();
        renderer.setViewBox(QRectF(box.x() + cut.x() * sx, box.y() + cut.y() * sy, cut.width() * sx, cut.height() * sy));
    }
    // The view box is stretched over the whole image. After a crop it already has the target's
    // ratio, to within 1%.
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Each band renders the whole document, and the clip keeps painting to 32 rows. So 100 rows
    // take four renders, at tops 0, 32, 64 and 96.
    for (int top = 0; top < pixels.height(); top += kSvgBandRows) {
        if (cancelled && cancelled())
            return givenUpPicture();
        painter.setClipRect(0, top, pixels.width(), kSvgBandRows);
        renderer.render(&painter, QRectF(QPointF(0, 0), pixels));
    }
    painter.end();
    if (shape.radius > 0)
        image = roundedCorners(image, shape.radius * shape.devicePixelRatio);
    image.setDevicePixelRatio(shape.devicePixelRatio);
    return {image, DecodeEnd::Decoded, QString(), cost};
}

} // namespace pixmill
