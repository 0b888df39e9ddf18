#pragma once

#include <QHash>
#include <QPointer>
#include <QString>

#include <functional>

class QAbstractItemView;
class QWidget;

namespace keyboardfocus {

// Keeps a window's focus in its view when the widget holding it goes (see "It stays in
// its view" in widgetkit/KeyboardFocus.h). The application's filter hands it the focus,
// hide, show and enabled-state events of every widget; it moves the focus with
// setFocus(Qt::OtherFocusReason) and marks the widget it chose through `mark`, as the
// widget that had to leave the focus was marked, bringing it into view unless it is the
// list the control stood in. GUI thread only.
class FocusKeeper {
public:
    // Marks the widget given the focus, and brings it into view when asked to.
    using Mark = std::function<void(QWidget* widget, bool byKeyboard, bool bringIntoView)>;

    explicit FocusKeeper(Mark mark) : mark_(std::move(mark)) {}

    // The widget holds the focus of its window now (a FocusIn event).
    void focusedIn(QWidget* widget);
    // The active window's focus leaves the widget (a FocusOut event): Qt moves it on
    // from a widget just disabled, which the keeper overrides.
    void focusLeaving(QWidget* widget);
    void hidden(QWidget* widget);
    void shown(QWidget* widget);
    void enabledChanged(QWidget* widget);

    // Whether the focus moves at the keeper's request now: its FocusIn is no input.
    bool moving() const { return moving_; }

private:
    enum class Gone { Disabled, Hidden };

    // What the keeper knows of one window's focus.
    struct WindowFocus {
        QPointer<QWidget> holder;  // the widget holding its focus
        int holderRow = -1;        // the holder's row of a list when it got the focus
        // Where the focus went from a control that may come back: the control, while
        // disabled; or a control of a list's row, found again by name on the row now at
        // that number once the list has rows again. Forgotten as soon as the focus
        // moves on from `parkedOn`.
        QPointer<QWidget> parkedOn;
        QPointer<QWidget> awaited;
        QPointer<QAbstractItemView> list;
        int row = -1;
        QString name;
        bool returnAsked = false;  // a look at the list's new rows is on its way
        bool byKeyboard = false;
    };

    void leave(QWidget* control, Gone how, const QWidget* leaving);
    // Moves the window's focus back to what it waits for once that takes the focus again.
    void tryReturn(WindowFocus& state);
    // Forgets where the focus went, keeping what holds it.
    static void forget(WindowFocus& state);
    void move(QWidget* target, bool byKeyboard);
    WindowFocus& stateOf(const QWidget* window);

    Mark mark_;
    QHash<const QWidget*, WindowFocus> windows_;
    bool moving_ = false;
};

} // namespace keyboardfocus
