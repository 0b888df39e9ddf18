#pragma once

#include <string>

// The top-level windows of the desktop that the emulators open, for the fix-ups
// some of them need after their start. Works through X11 when a display is
// there (Windows programs under Wine show X11 windows); without one, no window
// is ever found and every action does nothing.
namespace desktop {

using WindowId = unsigned long;

// The first top-level window whose class and title (UTF-8) match; an empty
// class or title matches any. 0 when there is none.
WindowId findWindow(const std::string& windowClass, const std::string& title);

// The first top-level window with that title (UTF-8) that the process with that
// id shows (its _NET_WM_PID, which Wine sets to the process of the Windows
// program). Under Wine a window's X class is its program's file name, not its
// Windows class (a dialog of dlg.exe has the class "dlg.exe", not "#32770"), so
// a Windows program's window is found this way. 0 when there is none or the id
// is not a process id.
WindowId findProcessWindow(int pid, const std::string& title);

// The window's title (UTF-8); empty when it has none or is gone.
std::string windowTitle(WindowId window);

bool isVisible(WindowId window);

// Makes the window the active one and presses and releases Escape in it, once it
// is shown: a window found right after its program made it may not be yet (this
// waits up to 3 seconds for that; nothing is pressed when it is not shown by then).
void activateAndPressEscape(WindowId window);

// Brings the window to the front.
void bringToFront(WindowId window);

// Minimises the window.
void minimize(WindowId window);

} // namespace desktop
