#pragma once

namespace frameless {

// Whether the window system blends translucent windows with what lies below them.
// Without that, the transparent parts of a window made with
// Qt::WA_TranslucentBackground show black; such a window is better drawn opaque.
// On X11 a compositing manager owns the selection "_NET_WM_CM_S<screen>"; on other
// platforms (Wayland, or no display at all) the answer is true. GUI thread.
bool compositingActive();

} // namespace frameless
