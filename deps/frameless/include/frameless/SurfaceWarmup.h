#pragma once

class QWidget;

namespace frameless {

// Makes a top-level window's first maximise as quick as its later ones.
//
// On X11 the window's drawing surface (Qt's shared-memory backing store) grows with
// the window and keeps its memory while the window lives. Memory the process writes
// for the first time is slow to reach (a 3840x2160 surface took 0.2-0.3 s on a
// virtual machine), and a maximise paints the whole grown surface at once on the GUI
// thread: the first maximise held the window for up to seconds, the later ones did
// not. This sizes the surface for the available area of the window's screen and
// paints it once with the window's background, before the window shows, so that the
// first maximise finds that memory ready; the first frame then sizes the surface to
// the window again, on the same memory, and paints all of it.
//
// Call it on the GUI thread once the window has its native window (from its first
// show event) and before its first frame. It does nothing on other platforms or for
// a window that already fills that area.
void warmUpSurfaceForMaximise(QWidget* window);

} // namespace frameless
