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

} // namespace

void setRowWidget(QListWidget* list, QListWidgetItem* item, QWidget* widget)
{
    list->setItemWidget(item, widget);
    if (!widget)
        return;
    QWidget* previous = lastStopAbove(list, list->row(item));
    // The first row's stops follow the list's own place in the Tab order, whether or
    // not the list and the widgets before it take the focus now (Qt orders only widgets
    // that take it).
    const Qt::FocusPolicy listPolicy = list->focusPolicy();
    if (!previous) {
        previous = list;
        list->setFocusPolicy(Qt::TabFocus);
    }
    for (QWidget* stop : stopsIn(widget)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
    list->setFocusPolicy(listPolicy);
}

} // namespace rowwidgets
