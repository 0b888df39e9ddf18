#pragma once

class QListWidget;
class QListWidgetItem;
class QWidget;

// Rows of a list shown as widgets (cards, tiles, download rows), reached by Tab in the
// rows' order. A widget handed to a list takes the last place in its window's Tab order,
// after the controls below the list (a pager, a button) and, where rows get their
// widgets out of order, after rows further down.
namespace rowwidgets {

// QListWidget::setItemWidget, then puts the Tab stops of a widget right after those of
// the nearest row above that has a widget, or for the first such row right after the
// list's own place in the Tab order. GUI thread.
void setRowWidget(QListWidget* list, QListWidgetItem* item, QWidget* widget);

} // namespace rowwidgets
