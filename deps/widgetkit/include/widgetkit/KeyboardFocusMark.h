#pragma once

#include <QObject>

// Style sheets match ":focus" whenever a widget has the focus, however it got it, so a
// focus ring drawn from ":focus" alone would show on the control a window focuses by
// itself when it opens, or on a button just clicked. The mark tells a sheet when the
// focus came from the keyboard: the widget that gets the focus has the dynamic
// property kKeyboardFocusProperty ("keyboardFocus") true when it came by Tab, Backtab
// or a shortcut, or in any other way (an arrow key among buttons, a dialog focusing
// its default button) while the user's last input was a key; false when it came by
// the mouse or in another way after a click or before any input. A window that becomes
// active again, a popup that closes, or a focus event sent to a widget that does not hold
// the focus (a dialog's as it shows) leaves the mark as it was. A sheet draws its
// ring with a selector such as QPushButton[keyboardFocus="true"]:focus.
//
// install() puts the mark's filter on the application once (later calls do nothing);
// it and the filter run on the GUI thread. A widget whose mark changes is polished
// again so that its rules follow.
namespace keyboardfocus {

inline constexpr char kKeyboardFocusProperty[] = "keyboardFocus";

void install();

} // namespace keyboardfocus
