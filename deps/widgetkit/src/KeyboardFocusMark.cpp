/*
 * Marks each widget that gets the focus with whether the keyboard brought it there, so a style can
 * draw a focus sign only then. One filter on the whole application sees every event. Key and
 * pointer presses record which kind of input came last. Each FocusIn sets the widget's property
 * from the focus reason, or from that last input when the reason does not tell.
 */
#include "widgetkit/KeyboardFocusMark.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QStyle>
#include <QWidget>

namespace keyboardfocus {
namespace {

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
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
                mark(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        default:
            break;
        }
        return false;
    }

private:
    void mark(QWidget* widget, Qt::FocusReason reason) const
    {
        // A dialog that shows tells the control it chose a focus event "by Tab" before
        // its window is active and the control has the focus: none came from the keyboard.
        if (!widget->hasFocus())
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
        // Other reasons, such as Qt::OtherFocusReason from setFocus(), follow the kind of input
        // seen last.
        default:
            byKeyboard = lastInputWasKey;
            break;
        }
        if (widget->property(kKeyboardFocusProperty).toBool() == byKeyboard)
            return;
        widget->setProperty(kKeyboardFocusProperty, byKeyboard);
        // A changed property takes effect in a style sheet only once the widget is polished again.
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        widget->update();
    }

    bool lastInputWasKey = false;
};

} // namespace

void install()
{
    // A second call returns at once, so no event passes through two filters. qApp must exist by
    // the first call, which parents the filter to it.
    static Filter* filter = nullptr;
    if (filter)
        return;
    filter = new Filter(qApp);
    qApp->installEventFilter(filter);
}

} // namespace keyboardfocus
