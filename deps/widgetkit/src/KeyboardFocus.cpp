#include "widgetkit/KeyboardFocus.h"

#include "ChoiceStops.h"
#include "FocusKeeper.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QWidget>

namespace keyboardfocus {
namespace {

// Scrolls each scrolled area around the widget so that it shows, from the innermost
// out: an inner list that scrolls moves the widget within the outer area.
void bringIntoView(QWidget* widget)
{
    QWidget* inner = widget;
    for (QWidget* outer = inner->parentWidget(); outer && !inner->isWindow();
         inner = outer, outer = outer->parentWidget()) {
        const auto* area = qobject_cast<QAbstractScrollArea*>(outer->parentWidget());
        if (!area || area->viewport() != outer)
            continue;
        if (auto* scroll = qobject_cast<QScrollArea*>(outer->parentWidget())) {
            scroll->ensureWidgetVisible(widget);
        } else if (auto* list = qobject_cast<QAbstractItemView*>(outer->parentWidget())) {
            // The row whose widget holds it.
            const QModelIndex row = list->indexAt(inner->geometry().center());
            if (row.isValid())
                list->scrollTo(row);
        }
    }
}

// Marks the widget that got the focus, by the keyboard or not, and brings the one the
// keyboard reached into view when asked to.
void markFocus(QWidget* widget, bool byKeyboard, bool intoView = true)
{
    if (byKeyboard && intoView)
        bringIntoView(widget);
    if (widget->property(kKeyboardFocusProperty).toBool() == byKeyboard)
        return;
    widget->setProperty(kKeyboardFocusProperty, byKeyboard);
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

bool isEnter(const QKeyEvent& key)
{
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter)
           && (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

class Filter : public QObject {
public:
    using QObject::QObject;

    FocusKeeper keeper{&markFocus};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            lastInputWasKey = true;
            return pressFocusedButton(watched, static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
            lastInputWasKey = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            lastInputWasKey = false;
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focused(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        default:
            if (watched->isWidgetType())
                followWidget(static_cast<QWidget*>(watched), *event);
            break;
        }
        return false;
    }

private:
    // A push button that is not auto-default, and every tool button, would hand Enter
    // on to the window (a dialog's default button, or nothing in the main window). The
    // key reaches the button as its window's focused widget, not on its way up from a
    // widget inside it.
    static bool pressFocusedButton(QObject* watched, const QKeyEvent* key)
    {
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !isEnter(*key) || button->window()->focusWidget() != button
            || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
            return false;
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }

    // What may take the focus from a widget, or give it back, and the groups of choices.
    void followWidget(QWidget* widget, const QEvent& event)
    {
        switch (event.type()) {
        case QEvent::FocusOut: {
            const Qt::FocusReason reason = static_cast<const QFocusEvent&>(event).reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                keeper.focusLeaving(widget);
            break;
        }
        case QEvent::Hide:
            // A window minimised hides its widgets only for the while.
            if (!event.spontaneous())
                keeper.hidden(widget);
            break;
        case QEvent::Show:
            keeper.shown(widget);
            break;
        case QEvent::EnabledChange:
            keeper.enabledChanged(widget);
            break;
        case QEvent::Polish:
            if (auto* button = qobject_cast<QAbstractButton*>(widget))
                followChoices(button);
            break;
        default:
            break;
        }
    }

    void focused(QWidget* widget, Qt::FocusReason reason)
    {
        // A dialog that shows tells the control it chose a focus event "by Tab" before
        // its window is active and the control has the focus: none came from the keyboard.
        if (!widget->hasFocus())
            return;
        keeper.focusedIn(widget);
        // The keeper marks the widget it gave the focus to.
        if (keeper.moving())
            return;
        bool byKeyboard = false;
        switch (reason) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            byKeyboard = true;
            break;
        case Qt::MouseFocusReason:
            byKeyboard = false;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason:
            return;
        default:
            byKeyboard = lastInputWasKey;
            break;
        }
        markFocus(widget, byKeyboard);
    }

    bool lastInputWasKey = false;
};

} // namespace

void install()
{
    static Filter* filter = nullptr;
    if (filter)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

bool hasKeyboardFocus(const QWidget* widget)
{
    return widget->hasFocus() && widget->property(kKeyboardFocusProperty).toBool();
}

void placeInTabOrder(QWidget* anchor, const QList<QWidget*>& stops)
{
    QWidget* previous = anchor;
    for (QWidget* stop : stops) {
        const Qt::FocusPolicy previousPolicy = previous->focusPolicy();
        const Qt::FocusPolicy stopPolicy = stop->focusPolicy();
        previous->setFocusPolicy(Qt::TabFocus);
        stop->setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(previous, stop);
        previous->setFocusPolicy(previousPolicy);
        stop->setFocusPolicy(stopPolicy);
        previous = stop;
    }
}

bool isActivation(const QKeyEvent& key)
{
    return !key.isAutoRepeat() && (isEnter(key) || (key.key() == Qt::Key_Space && key.modifiers() == Qt::NoModifier));
}

} // namespace keyboardfocus
