#pragma once

#include <QPoint>

// Real pointer input through the XTest extension of the X server the tests run on,
// so that the window manager sees exactly what a user's mouse would do. Each step
// returns once this process's Qt and the window manager have handled it.
namespace x11input {

// True when the display has XTest.
bool available();

// Waits until a window manager runs on the display (it announces itself on the root
// window); false when none came within the wait limit.
bool waitForWindowManager();

// True once the window manager manages that native window (a WId) and shows it.
bool isManaged(unsigned long window);

// Returns once this process's Qt and the window manager have handled everything
// sent so far, and Qt has read the window manager's answers.
void sync();

// X's numbers of the mouse buttons; a click of a wheel button turns the wheel one notch.
enum Button { Left = 1, Right = 3, WheelUp = 4, WheelDown = 5 };

void moveTo(QPoint global);
void press(QPoint global, Button button = Left);
void release(QPoint global, Button button = Left);
// A press and a release at one point.
void click(QPoint global, Button button = Left);
// A press at `from` and a release at `to`, moving in small steps in between.
void drag(QPoint from, QPoint to);
void doubleClick(QPoint global);

// Where the X server has the top-left corner of that native window (a WId), in global
// coordinates: what the user sees, whatever Qt believes.
QPoint topLeftOf(unsigned long window);

} // namespace x11input
