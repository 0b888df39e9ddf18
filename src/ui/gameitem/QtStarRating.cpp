#include "ui/gameitem/QtStarRating.h"

#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

namespace {

constexpr int kStep = 16; // from one star's left edge to the next one's

} // namespace

QtStarRating::QtStarRating(QWidget* parent)
    : QWidget(parent), star(new QSvgRenderer(QStringLiteral(":/icon/ic_star.svg"), this))
{
}

void QtStarRating::setCount(int value)
{
    if (value == count)
        return;
    count = value;
    update();
}

void QtStarRating::mousePressEvent(QMouseEvent*) {}

void QtStarRating::paintEvent(QPaintEvent*)
{
    // The stars that start inside the row: any rating the service sends is drawn at once.
    const int shown = std::min(count, (width() + kStep - 1) / kStep);
    if (shown <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < shown; ++i)
        star->render(&painter, QRectF(kStep * i, height() / 2 - 6, 12, 12));
}
