#pragma once

// Test hook, off by default: with ORVANE_TEST_AUTOMATION=<socket path> in the
// environment the program listens on that local socket for an end-to-end test
// driver. Each request is one line, each answer one line of JSON:
//   windows                 the visible top-level windows: title, class, objectName,
//                           global geometry, the window manager's frame around it
//                           (frame, global geometry), active, minimized, maximized,
//                           modal, and the text of a message box it holds (message)
//   widget <objectName>     the first widget of that name (visible ones first):
//                           found, visible, enabled, text (a combo box's current
//                           text, a text edit's plain text), toolTip, checked, count
//                           (rows of a list), richText (a label that shows its text
//                           as rich text), the objectName of its window (window),
//                           global geometry, and shown: the largest
//                           rectangle of it in sight, inside the widgets around it
//                           and not covered by widgets stacked above it (global
//                           geometry). Every request that
//                           names a widget also takes a path of names,
//                           "lstHot/lblName": each one is looked up below the widget
//                           the one before it found
//   click <objectName>      clicks that button as a user would (any other widget gets
//                           a left press and release in its middle), from the event
//                           loop right after the answer
//   set <objectName> <text> replaces the text of that line edit or text edit as typed
//                           text, or picks the item of that text in that combo box, or
//                           makes the row of that text current in that list
//   key <sequence>          sends the key sequence (e.g. "Return") where the keyboard's
//                           would go: an open popup's focused widget (else the popup),
//                           the open modal dialog's focused widget (else the dialog),
//                           without one the active window's shortcut of that sequence
//                           (activated) or the focused widget, else the active window
//   focus                   the widget those keys go to, as "widget" describes it,
//                           with its objectName and whether its focus came from the
//                           keyboard (keyboardFocus)
//   screen                  the primary screen's available area (global geometry, in
//                           the program's own units) and its device pixel ratio
//   tray                    the notification-area icon: available (a tray host
//                           runs), visible, its global geometry, and while its menu
//                           is open the menu's entries (text, global geometry)
//   tray <text>             picks the entry of that text from the icon's menu, from
//                           the event loop right after the answer
//   stall                   longestMs: the longest time the GUI thread went without
//                           running a timer due every 10 ms, less the time it waited
//                           for a processor meanwhile, since listening began or the
//                           previous stall request, which starts a new measure
//   grab <file>             saves a screenshot of the screen as PNG
//   quit                    ends the event loop with code 0 at once, asking nothing,
//                           as a logout does
// Without the variable nothing listens. Together with the milestones (Milestones.h)
// this is the one place the program lets tests look inside it.
namespace automation {

void listenIfRequested();

// Stops listening. A restart calls it before the new copy starts: a server closed
// later removes the socket file, which by then is the new copy's.
void stopListening();

} // namespace automation
