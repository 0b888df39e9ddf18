#pragma once

class QWidget;

namespace frameless {

// Makes a top-level window's first maximise as quick as its later ones.
//
// On X11 the window's drawing surface (Qt's shared-memory backing store) grows with
// the window and keeps its memory while the window lives. Memory that the process
// writes for the first time is slow to reach (a 3840x2160 surface took 0.2-0.3 s on
// a virtual machine), and a maximise paints the whole grown surface at once on the
// GUI thread: the first maximise held the window for up to seconds, the later ones
// did not. This sizes the surface for the available area of the window's screen and
// has a worker thread write the part of it that the window's first frame does not
// use, so that the first maximise finds that memory ready. What the surface shows is
// untouched: the first frame paints all of it.
//
// Call it on the GUI thread once the window has its native window (from its first
// show event) and before its first frame, while it is smaller than that area. It does
// nothing on other platforms, for a window that already fills that area, or when Qt's
// surface is no image in memory. The worker belongs to the window: it stops (and is
// waited for, a fraction of a millisecond's work) when the window is resized, moves
// to another screen or goes, before Qt can give the surface other memory; what it
// has not reached by then is written by the painting, as without it.
void warmUpSurfaceForMaximise(QWidget* window);

} // namespace frameless
