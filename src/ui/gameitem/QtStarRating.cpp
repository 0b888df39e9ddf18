#include "ui/gameitem/QtStarRating.h"

#include <QPainter>
#include <QSvgRenderer>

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
    if (count <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < count; ++i)
        star->render(&painter, QRectF(16 * i, height() / 2 - 6, 12, 12));
}
