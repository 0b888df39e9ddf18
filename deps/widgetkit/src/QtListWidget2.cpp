/*
 * A QListWidget that, with horizontalWheel set, turns a vertical wheel into horizontal scrolling
 * by sending its horizontal scroll bar a copy of the wheel event with x and y swapped.
 */
#include "widgetkit/QtListWidget2.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

QPoint swapped(const QPoint& p)
{
    // Puts a vertical delta on the x axis.
    return QPoint(p.y(), p.x());
}

} // namespace

QtListWidget2::QtListWidget2(QWidget* parent)
    : QListWidget(parent)
{
}

void QtListWidget2::wheelEvent(QWheelEvent* event)
{
    if (!horizontalWheel) {
        QListView::wheelEvent(event);
        return;
    }
    // Position, buttons, modifiers, phase and source stay as they are, and only the direction
    // changes: an angleDelta of (0, 120) becomes (120, 0).
    QWheelEvent sideways(event->position(), event->globalPosition(), swapped(event->pixelDelta()),
                         swapped(event->angleDelta()), event->buttons(), event->modifiers(), event->phase(),
                         event->inverted(), event->source(), QPointingDevice::primaryPointingDevice());
    QCoreApplication::sendEvent(horizontalScrollBar(), &sideways);
    // Passing acceptance back lets a wheel the scroll bar does not use propagate to the parent.
    event->setAccepted(sideways.isAccepted());
}
