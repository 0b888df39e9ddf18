#pragma once

#include <QPoint>

#include <optional>

class QWindow;

namespace frameless {

// Where the window system has the top-left corner of the window's contents, in
// global coordinates, asked of the X server; empty where it cannot be asked (no X11
// display, or the window has no native window yet).
std::optional<QPoint> nativeTopLeft(QWindow* window);

} // namespace frameless
