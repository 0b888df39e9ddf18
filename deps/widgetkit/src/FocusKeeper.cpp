#include "FocusKeeper.h"

#include "widgetkit/KeyboardFocus.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace keyboardfocus {
namespace {

// The widget that goes (hidden with what it holds) and the controls inside it.
bool inside(const QWidget* widget, const QWidget* leaving)
{
    return leaving && (widget == leaving || leaving->isAncestorOf(widget));
}

// A control that Tab could reach now, outside the widget that goes.
bool takesFocus(const QWidget* widget, const QWidget* leaving)
{
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
           && !widget->focusProxy() && !inside(widget, leaving);
}

// The row widget of a list that holds the widget (a card, a tile, a download row).
struct RowPlace {
    QAbstractItemView* list = nullptr;
    QWidget* row = nullptr;
};

RowPlace rowOf(QWidget* widget)
{
    for (QWidget* inner = widget; inner && !inner->isWindow(); inner = inner->parentWidget()) {
        QWidget* viewport = inner->parentWidget();
        auto* list = viewport ? qobject_cast<QAbstractItemView*>(viewport->parentWidget()) : nullptr;
        if (list && list->viewport() == viewport)
            return {list, inner};
    }
    return {};
}

// The row's number in its list while the list still has it (a row being removed still
// lies where it was); -1 once the list has none there.
int rowNumber(const RowPlace& place)
{
    const QModelIndex at = place.list->indexAt(place.row->geometry().center());
    return at.isValid() ? at.row() : -1;
}

// The row's widget, when the list has one for it.
QWidget* rowWidget(QAbstractItemView* list, int row)
{
    return list->indexWidget(list->model()->index(row, 0, list->rootIndex()));
}

// The control of that name on the row, when it takes the focus.
QWidget* controlOnRow(QAbstractItemView* list, int row, const QString& name, const QWidget* leaving)
{
    QWidget* widget = rowWidget(list, row);
    if (!widget)
        return nullptr;
    QWidget* control = widget->objectName() == name ? widget : widget->findChild<QWidget*>(name);
    return takesFocus(control, leaving) ? control : nullptr;
}

int rowCount(const QAbstractItemView* list)
{
    return list->model() ? list->model()->rowCount(list->rootIndex()) : 0;
}

// The control of that name on the nearest row from `first` down that shows one, else
// on the nearest row above `first`.
QWidget* sameControl(QAbstractItemView* list, int first, const QString& name, const QWidget* leaving)
{
    if (name.isEmpty())
        return nullptr;
    const int rows = rowCount(list);
    for (int row = std::max(first, 0); row < rows; ++row) {
        if (QWidget* control = controlOnRow(list, row, name, leaving))
            return control;
    }
    for (int row = std::min(first, rows) - 1; row >= 0; --row) {
        if (QWidget* control = controlOnRow(list, row, name, leaving))
            return control;
    }
    return nullptr;
}

// The list that can hold the focus for its rows.
bool holdsForRows(const QAbstractItemView* list, const QWidget* leaving)
{
    return list && list->isVisible() && list->isEnabled() && !inside(list, leaving);
}

// The nearest control before the widget in the Tab order that lies inside `area`, else
// the nearest after it; for a control on a row of a list, the list (no row's action is
// reached from outside its list).
QWidget* nearestInOrder(QWidget* widget, const QWidget* area, const QWidget* leaving)
{
    const auto candidate = [area, leaving](QWidget* stop) -> QWidget* {
        if (!area->isAncestorOf(stop) || !takesFocus(stop, leaving))
            return nullptr;
        const RowPlace place = rowOf(stop);
        if (!place.list)
            return stop;
        return holdsForRows(place.list, leaving) ? place.list : nullptr;
    };
    for (QWidget* before = widget->previousInFocusChain(); before != widget; before = before->previousInFocusChain()) {
        if (QWidget* found = candidate(before))
            return found;
    }
    for (QWidget* after = widget->nextInFocusChain(); after != widget; after = after->nextInFocusChain()) {
        if (QWidget* found = candidate(after))
            return found;
    }
    return nullptr;
}

// The view the widget belongs to: the page of a stack that holds it, else its window.
const QWidget* viewOf(const QWidget* widget)
{
    for (const QWidget* around = widget; around; around = around->parentWidget()) {
        if (around->isWindow() || qobject_cast<const QStackedWidget*>(around->parentWidget()))
            return around;
    }
    return widget->window();
}

// Keeps the scroll areas around the widget where they stand now once the event under
// way is done: Qt scrolls the one that moved the focus from a widget it disabled to the
// widget that has it then, after the keeper chose it.
void keepScrolled(QWidget* widget)
{
    QList<std::pair<QPointer<QScrollBar>, int>> positions;
    for (QWidget* around = widget->parentWidget(); around; around = around->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(around)) {
            for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
                positions.append({bar, bar->value()});
        }
    }
    QTimer::singleShot(0, widget->window(), [positions] {
        for (const auto& [bar, value] : positions) {
            if (bar)
                bar->setValue(value);
        }
    });
}

} // namespace

FocusKeeper::WindowFocus& FocusKeeper::stateOf(const QWidget* window)
{
    // Windows come and go: those whose widgets are all gone are forgotten now and then.
    if (windows_.size() > 64 && !windows_.contains(window))
        windows_.removeIf([](const auto& entry) { return !entry.value().holder && !entry.value().parkedOn; });
    return windows_[window];
}

void FocusKeeper::focusedIn(QWidget* widget)
{
    WindowFocus& state = stateOf(widget->window());
    if (!moving_ && widget != state.parkedOn)
        state = WindowFocus();
    state.holder = widget;
    const RowPlace place = rowOf(widget);
    state.holderRow = place.list ? rowNumber(place) : -1;
}

void FocusKeeper::focusLeaving(QWidget* widget)
{
    // Qt hands the focus of a widget it disables to the next one in the Tab order,
    // wherever that lies, or to none.
    if (!moving_ && !widget->isEnabled())
        leave(widget, Gone::Disabled, widget);
}

void FocusKeeper::hidden(QWidget* widget)
{
    // Before Qt hands the focus on: a window that is not active keeps it on the hidden
    // control, and gives it to its first control when it comes back.
    QWidget* window = widget->window();
    QWidget* holder = window->focusWidget();
    if (!moving_ && window != widget && window->isVisible() && holder && inside(holder, widget))
        leave(holder, Gone::Hidden, widget);
}

void FocusKeeper::shown(QWidget* widget)
{
    const auto found = windows_.find(widget->window());
    if (found == windows_.end() || !found->parkedOn)
        return;
    WindowFocus& state = *found;
    if (state.awaited && inside(state.awaited, widget)) {
        tryReturn(state);
    } else if (state.list && widget->parentWidget() == state.list->viewport() && !state.returnAsked) {
        // Once the rows added with this one are all there.
        state.returnAsked = true;
        QMetaObject::invokeMethod(
            state.list, [this, window = QPointer<QWidget>(widget->window())] {
                const auto waiting = windows_.find(window.data());
                if (!window || waiting == windows_.end())
                    return;
                waiting->returnAsked = false;
                if (waiting->parkedOn)
                    tryReturn(*waiting);
            },
            Qt::QueuedConnection);
    }
}

void FocusKeeper::enabledChanged(QWidget* widget)
{
    const auto found = windows_.find(widget->window());
    if (found == windows_.end())
        return;
    WindowFocus& state = *found;
    if (widget->isEnabled()) {
        if (state.parkedOn && state.awaited == widget)
            tryReturn(state);
    } else if (state.holder == widget && widget->window()->focusWidget() != widget) {
        // Disabled in a window that is not active: Qt moved the window's focus on
        // without a word.
        leave(widget, Gone::Disabled, widget);
    }
}

void FocusKeeper::leave(QWidget* control, Gone how, const QWidget* leaving)
{
    WindowFocus& state = stateOf(control->window());
    const RowPlace place = rowOf(control);
    // A row that goes hands the focus on to the next row; a row that stays keeps it in
    // its list until its control takes it again, so that no other control of the row
    // (its download, its removal) is one Enter away.
    const bool rowGoes = place.list && inside(place.row, leaving);
    int row = -1;
    QWidget* target = nullptr;
    if (rowGoes) {
        row = rowNumber(place);
        if (row < 0 && state.holder == control)
            row = state.holderRow;
        target = sameControl(place.list, row + 1, control->objectName(), leaving);
    }
    if (!target && holdsForRows(place.list, leaving))
        target = place.list;
    if (!target)
        target = nearestInOrder(control, viewOf(control), leaving);
    if (!target)
        return;
    const bool byKeyboard = control->property(kKeyboardFocusProperty).toBool();
    if (how == Gone::Disabled && target == place.list)
        keepScrolled(control);
    move(target, byKeyboard);
    state.parkedOn = target;
    state.awaited = control;
    state.byKeyboard = byKeyboard;
    // A list that holds the focus for a row that went gives it to the row now at that
    // number once it has rows again (a list rebuilt).
    const bool forRows = rowGoes && target == place.list;
    state.list = forRows ? place.list : nullptr;
    state.row = forRows ? row : -1;
    state.name = forRows ? control->objectName() : QString();
}

void FocusKeeper::forget(WindowFocus& state)
{
    WindowFocus held;
    held.holder = state.holder;
    held.holderRow = state.holderRow;
    state = held;
}

void FocusKeeper::tryReturn(WindowFocus& state)
{
    if (state.parkedOn->window()->focusWidget() != state.parkedOn) {
        forget(state);
        return;
    }
    QWidget* target = nullptr;
    if (takesFocus(state.awaited, nullptr)) {
        target = state.awaited;
    } else if (state.list && rowCount(state.list) > 0) {
        // The row now at that number, once it shows; the nearest that has the control
        // when it has none.
        const int row = std::min(std::max(state.row, 0), rowCount(state.list) - 1);
        const QWidget* widget = rowWidget(state.list, row);
        if (!widget || !widget->isVisible())
            return;
        target = sameControl(state.list, row, state.name, nullptr);
    }
    if (!target)
        return;
    const bool byKeyboard = state.byKeyboard;
    forget(state);
    move(target, byKeyboard);
}

void FocusKeeper::move(QWidget* target, bool byKeyboard)
{
    moving_ = true;
    target->setFocus(Qt::OtherFocusReason);
    moving_ = false;
    // A list that holds the focus for its rows wears the ring itself: none of its rows
    // looks chosen (a list makes its first row current as it gets the focus).
    if (auto* list = qobject_cast<QAbstractItemView*>(target); list && list->selectionModel())
        list->selectionModel()->clearCurrentIndex();
    // In a window that is not active the focus moved without a FocusIn.
    stateOf(target->window()).holder = target;
    // A list stands where the control was: it is not scrolled to.
    mark_(target, byKeyboard, !qobject_cast<QAbstractItemView*>(target));
}

} // namespace keyboardfocus
