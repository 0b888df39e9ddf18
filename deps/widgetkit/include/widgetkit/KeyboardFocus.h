#pragma once

#include <QList>
#include <QObject>

class QKeyEvent;
class QWidget;

// What the keyboard's focus does in every window of the program, made one rule for
// all of them by one filter on the application:
//
// It is marked. Style sheets match ":focus" whenever a widget has the focus, however
// it got it, so a focus ring drawn from ":focus" alone would show on the control a
// window focuses by itself when it opens, or on a button just clicked. The widget that
// gets the focus has the dynamic property kKeyboardFocusProperty ("keyboardFocus")
// true when it came by Tab, Backtab or a shortcut, or in any other way (an arrow key
// among buttons, a dialog focusing its default button) while the user's last input was
// a key; false when it came by the mouse or in another way after a click or before any
// input. A window that becomes active again, a popup that closes, or a focus event sent
// to a widget that does not hold the focus (a dialog's as it shows) leaves the mark as
// it was. A sheet draws its ring with a selector such as
// QPushButton[keyboardFocus="true"]:focus; a widget that paints itself reads the
// property. A widget whose mark changes is polished again so that its rules follow.
//
// It is seen. A widget the keyboard focuses inside scrolled areas (a scroll area, or
// the row widgets of a list) is scrolled into view in each of them, the innermost
// first, so that Tab never lands on a control the user cannot see.
//
// Enter presses. Enter and Return press the push or tool button that holds the focus,
// as Space does, in a window as in a dialog: a dialog's default button answers them
// only from its other widgets. A key held down presses once.
//
// It stays in its view. When the widget holding a window's focus is hidden or disabled
// (itself or a widget around it; a row that leaves a list is hidden first), the focus
// goes, marked as it was, to a neighbour in the same view, never to a control elsewhere
// whose Enter does something else:
//  - on a row of a list (a card, a tile, a download row): for a row that goes, the
//    control of the same object name on the nearest row below that shows one, else
//    above, else the list itself; for a control hidden or disabled on a row that stays,
//    the list itself (no other control of the row, its download or its removal, is then
//    one Enter away);
//  - elsewhere: the nearest control before it in the Tab order within its view (the page
//    of a stack that holds it, else its window), else after it; where that control lies
//    on a row of a list, the list itself.
// Nothing there: Qt's own choice stands. The focus goes back to the control it left
// once that takes the focus again (enabled or shown), and from a list that took it for a
// row gone to the same control on the row now at that number once the list has rows
// again (a list rebuilt), as long as the user left the focus where it went.
//
// Choices have one stop. Of an exclusive group of checkable buttons (radio buttons, the
// pages of a navigation) Tab reaches the chosen one, however it was chosen.
//
// install() puts the filter on the application once (later calls do nothing); it and
// the filter run on the GUI thread.
namespace keyboardfocus {

inline constexpr char kKeyboardFocusProperty[] = "keyboardFocus";

void install();

// Whether the widget holds the focus and got it from the keyboard: a widget that paints
// its own ring asks, in its paint event.
bool hasKeyboardFocus(const QWidget* widget);

// Puts the stops right after `anchor` in its window's Tab order, in the order given,
// whether or not they or the anchor take the focus now (Qt orders only widgets that
// take it). For widgets made after the window's form, which Qt puts last.
void placeInTabOrder(QWidget* anchor, const QList<QWidget*>& stops);

// Whether the key acts on a control that holds the focus as Enter and Space press a
// button: Enter, Return or Space without modifiers (the keypad's Enter too), once
// however long it is held. For the controls that are no buttons but act as one.
bool isActivation(const QKeyEvent& key);

} // namespace keyboardfocus
