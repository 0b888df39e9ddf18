/*
 * A QToolButton that paints a filled circle showing count over the normal button whenever count is
 * above zero. dotRect places the circle from alignment and margin and sizes it from dotSize, or
 * from the button's height when dotSize is not valid.
 */
#include "widgetkit/QtToolButtonRedDot.h"

#include <QPainter>

QtToolButtonRedDot::QtToolButtonRedDot(QWidget* parent)
    : QToolButton(parent)
{
}

QRect QtToolButtonRedDot::dotRect() const
{
    const QRect area = rect();
    // 3/7 of the height: a 28 px button gives a 12 px dot.
    const int side = area.height() * 3 / 7;
    QRect dot(area.topLeft(), dotSize.isValid() ? dotSize : QSize(side, side));
    // The centre flags are applied last, so they override left, right, top or bottom when combined
    // with them.
    if (alignment & Qt::AlignLeft)
        dot.moveLeft(area.left() + margin);
    if (alignment & Qt::AlignRight)
        dot.moveRight(area.right() - margin);
    if (alignment & Qt::AlignTop)
        dot.moveTop(area.top() + margin);
    if (alignment & Qt::AlignBottom)
        dot.moveBottom(area.bottom() - margin);
    if (alignment & Qt::AlignHCenter)
        dot.moveLeft(area.left() + (area.width() - dot.width()) / 2);
    if (alignment & Qt::AlignVCenter)
        dot.moveTop(area.top() + (area.height() - dot.height()) / 2);
    return dot;
}

void QtToolButtonRedDot::paintEvent(QPaintEvent* event)
{
    // The button first, so the dot is painted over it.
    QToolButton::paintEvent(event);
    if (count <= 0)
        return;

    const QRect dot = dotRect();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor);
    painter.drawEllipse(dot);

    QFont digits = painter.font();
    // Digits 4 px smaller than the dot, so they fit inside it: a 12 px dot gets 8 px digits.
    digits.setPixelSize(dot.width() - 4);
    digits.setHintingPreference(QFont::PreferNoHinting);
    painter.setFont(digits);
    painter.setPen(textColor);
    painter.drawText(dot, Qt::AlignCenter, QString::number(count));
}
