#pragma once

class QWidget;

namespace frameless {

// Makes a top-level window's first maximise as quick as its later ones.
//
// On X11 the window's drawing surface (Qt's shared-memory backing store) grows with
// the window and keeps its memory while the window lives. Memory touched for the
// first time is slow to reach, on both sides of the display connection: the program
// writes the grown surface when it paints the maximised window, and the X server
// then reads all of it to show it. On a virtual machine at 3840x2160 the program's
// first writes took 0.2-0.3 s and the server's first reads some 30 ms more than
// later ones, all within the first maximise.
//
// This makes the surface as large as the available area of the window's screen,
// paints it with the window's background and has the X server take all of it, once,
// as the window first comes on the screen: a window smaller than the surface shows
// its parts one after the other, which the server draws as the window's background.
// The window's first frame follows at once, on the same memory, sized to the window.
//
// Call it on the GUI thread once the window has its native window (from its first
// show event) and before it is first exposed. It does nothing on other platforms or
// for a window that already fills that area.
void warmUpSurfaceForMaximise(QWidget* window);

} // namespace frameless
