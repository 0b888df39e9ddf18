#pragma once

class QWidget;

namespace frameless {

// Makes a top-level window's maximises as quick as its other repaints.
//
// On X11 the window's drawing surface (Qt's shared-memory backing store) is a memory
// segment sized for the window. Memory mapped for the first time is slow to reach, on
// both sides of the display connection: the program writes a new segment when it
// paints into it, and the X server then reads all of it to show it. On a virtual
// machine at 3840x2160 (32 MiB) the program's first writes took 150-300 ms and the
// server's first reads some 30 ms more than later ones. Qt keeps the segment while
// the window shrinks to more than half of it and makes a new one otherwise, so a
// window of half the screen or less gets a new screen-sized segment at each maximise.
//
// Two things are done about it:
// - Where the window's surface can keep the memory of the screen's available area
//   (the window more than half as large), that memory is readied as the window first
//   comes on the screen: the surface is made as large as the area, painted with the
//   window's background and shown to the X server part by part (a window smaller than
//   the surface shows its parts one after the other, which the server draws as the
//   window's background). The window's first frame follows at once, on the same
//   memory. Cost: the area's surface, 4 bytes a pixel, held while the window lives
//   instead of the window's own: 32 MiB in all at 3840x2160 where 20 MiB would do
//   for a window of 2880x1800 pixels.
// - At every maximise that grows the surface, the surface is resized at once and its
//   memory written by worker threads, while the window holds its paint and its event
//   loop runs; the window paints as soon as they are done, into memory that is mapped.
//
// Call it on the GUI thread once the window has its native window (from its first
// show event) and before it is first exposed. It does nothing on other platforms.
void readySurfaceForMaximise(QWidget* window);

} // namespace frameless
