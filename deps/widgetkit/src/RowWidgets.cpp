#include "widgetkit/RowWidgets.h"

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

// The last stop before the list in its window's Tab order, outside the list.
QWidget* lastStopBefore(QListWidget* list)
{
    for (QWidget* widget = list->previousInFocusChain(); widget && widget != list;
         widget = widget->previousInFocusChain()) {
        if (isTabStop(widget) && !list->isAncestorOf(widget))
            return widget;
    }
    return nullptr;
}

} // namespace

void setRowWidget(QListWidget* list, QListWidgetItem* item, QWidget* widget)
{
    list->setItemWidget(item, widget);
    QWidget* previous = lastStopAbove(list, list->row(item));
    if (!previous)
        previous = lastStopBefore(list);
    if (!previous)
        return;
    for (QWidget* stop : stopsIn(widget)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

} // namespace rowwidgets
