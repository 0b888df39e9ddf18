/*
 * A QPushButton whose size hints are never narrower than the width set with setLeastWidth.
 */
#include "widgetkit/QtTextButton.h"

QtTextButton::QtTextButton(QWidget* parent)
    : QPushButton(parent)
{
}

void QtTextButton::setLeastWidth(int width)
{
    least = width;
    // Lets the layout fetch the new hints.
    updateGeometry();
}

QSize QtTextButton::sizeHint() const
{
    // expandedTo takes the larger of each dimension; a height of 0 leaves the height as it was.
    return QPushButton::sizeHint().expandedTo(QSize(least, 0));
}

QSize QtTextButton::minimumSizeHint() const
{
    return QPushButton::minimumSizeHint().expandedTo(QSize(least, 0));
}
