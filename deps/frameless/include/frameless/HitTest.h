#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <Qt>

class QWidget;

namespace frameless {

// The part of a frameless window that a point falls on.
enum class HitArea {
    Client,       // ordinary content: the widgets get the mouse
    Caption,      // the free title band: drags the window
    Left,
    Top,
    Right,
    Bottom,
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
};

// Border width used on a side whose draggable margin is 0 or less.
inline constexpr int kDefaultBorder = 4;

// Classifies pos (window coordinates) on a window of the given size. A point on
// a border is an edge before it is title band: it resizes when the window can be
// resized in that direction (both directions for a corner) and is client area
// otherwise. A point on no border, or on two opposite borders at once (a window
// narrower than its borders), is Caption when overTitleBand says so, else Client.
HitArea hitTest(const QSize& windowSize, const QPoint& pos, const QMargins& borders,
                bool resizableHorizontally, bool resizableVertically, bool overTitleBand);

// The edges an area resizes; empty for Client and Caption.
Qt::Edges resizeEdges(HitArea area);

// The borders actually used: each side of margins that is 0 or less becomes
// kDefaultBorder.
QMargins effectiveBorders(const QMargins& margins);

// True when pos (window coordinates) lies in the top titleBarHeight rows of
// window and neither the deepest widget under it nor any of its parents below the
// window is in excluded. At most 31 widgets are looked at.
bool isOverTitleBand(QWidget* window, const QPoint& pos, int titleBarHeight,
                     const QSet<QWidget*>& excluded);

// Content margins that keep a maximised window's contents on the screen's
// available area: how far the window's frame reaches past that area on each side,
// but only out of the room the frame has beyond contentsMinimum, the size its
// contents need without margins (the leading side first). A margin taken from the
// contents' own room would raise the window's minimum size, widen the frame and so
// the overhang again: contents that cannot fit the area keep their place instead.
QMargins overhangMargins(const QRect& frame, const QRect& available, const QSize& contentsMinimum);

} // namespace frameless
