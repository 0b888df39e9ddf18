#include "widgetkit/RowWidgets.h"

#include "widgetkit/KeyboardFocus.h"

#include <QListWidget>

namespace rowwidgets {
namespace {

bool isTabStop(const QWidget* widget)
{
    return widget->focusPolicy() & Qt::TabFocus;
}

// The stops inside the widget, in the order its form made them.
QList<QWidget*> stopsIn(QWidget* widget)
{
    QList<QWidget*> stops;
    if (isTabStop(widget))
        stops.append(widget);
    for (QWidget* child : widget->findChildren<QWidget*>()) {
        if (isTabStop(child))
            stops.append(child);
    }
    return stops;
}

// The last stop of the nearest row above that has one.
QWidget* lastStopAbove(QListWidget* list, int row)
{
    for (int above = row - 1; above >= 0; --above) {
        if (QWidget* widget = list->itemWidget(list->item(above))) {
            const QList<QWidget*> stops = stopsIn(widget);
            if (!stops.isEmpty())
                return stops.last();
        }
    }
    return nullptr;
}

} // namespace

void setRowWidget(QListWidget* list, QListWidgetItem* item, QWidget* widget)
{
    list->setItemWidget(item, widget);
    if (!widget)
        return;
    // The first row's stops follow the list's own place in the Tab order, whether or
    // not the list takes the focus.
    QWidget* previous = lastStopAbove(list, list->row(item));
    keyboardfocus::placeInTabOrder(previous ? previous : list, stopsIn(widget));
}

} // namespace rowwidgets
