/*
 * Classifies a point of a frameless window as a resize edge or corner, the drag caption or client
 * area, and turns edge areas into Qt edges for a system resize. hitTest expects borders from
 * effectiveBorders and the caption flag from isOverTitleBand; overhangMargins separately measures
 * a frame's overhang past the available screen area.
 */
#include "frameless/HitTest.h"

#include <QWidget>

#include <algorithm>

namespace frameless {

namespace {

constexpr int kMaxWalkDepth = 32;  // the window and 31 descendants

// Expects at least one flag set: with none, it falls through to Right.
HitArea edgeArea(bool top, bool bottom, bool left, bool right)
{
    if (top)
        return left ? HitArea::TopLeft : right ? HitArea::TopRight : HitArea::Top;
    if (bottom)
        return left ? HitArea::BottomLeft : right ? HitArea::BottomRight : HitArea::Bottom;
    return left ? HitArea::Left : HitArea::Right;
}

} // namespace

HitArea hitTest(const QSize& windowSize, const QPoint& pos, const QMargins& borders,
                bool resizableHorizontally, bool resizableVertically, bool overTitleBand)
{
    const bool top = pos.y() < borders.top();
    // With height 100 and a bottom border of 8, rows 92 to 99 count as bottom.
    const bool bottom = pos.y() > windowSize.height() - 1 - borders.bottom();
    const bool left = pos.x() < borders.left();
    const bool right = pos.x() > windowSize.width() - 1 - borders.right();

    const bool onEdge = top || bottom || left || right;
    // A window smaller than its two opposite borders together puts a point on both edges, and then
    // it is not treated as an edge.
    const bool opposite = (top && bottom) || (left && right);
    if (!onEdge || opposite)
        return overTitleBand ? HitArea::Caption : HitArea::Client;

    const bool vertical = top || bottom;
    const bool horizontal = left || right;
    // A corner needs both axes resizable; an edge on a fixed axis becomes client, not caption,
    // even inside the title band.
    const bool allowed = (!vertical || resizableVertically) && (!horizontal || resizableHorizontally);
    return allowed ? edgeArea(top, bottom, left, right) : HitArea::Client;
}

Qt::Edges resizeEdges(HitArea area)
{
    switch (area) {
    case HitArea::Left: return Qt::LeftEdge;
    case HitArea::Top: return Qt::TopEdge;
    case HitArea::Right: return Qt::RightEdge;
    case HitArea::Bottom: return Qt::BottomEdge;
    case HitArea::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case HitArea::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case HitArea::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case HitArea::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    case HitArea::Client:
    case HitArea::Caption:
        break;
    }
    return {};
}

QMargins effectiveBorders(const QMargins& margins)
{
    // Zero or negative sides fall back to kDefaultBorder.
    auto side = [](int value) { return value > 0 ? value : kDefaultBorder; };
    return {side(margins.left()), side(margins.top()), side(margins.right()), side(margins.bottom())};
}

bool isOverTitleBand(QWidget* window, const QPoint& pos, int titleBarHeight,
                     const QSet<QWidget*>& excluded)
{
    if (!window || titleBarHeight <= 0 || pos.y() >= titleBarHeight)
        return false;

    // childAt finds the deepest widget; its parents up to the window decide too,
    // so the children of an excluded widget stay clickable.
    int depth = 1;
    // A point on the window itself gives no child and counts as title band; ancestors more than 31
    // steps up are not checked.
    for (QWidget* w = window->childAt(pos); w && w != window && depth < kMaxWalkDepth;
         w = w->parentWidget(), ++depth) {
        if (excluded.contains(w))
            return false;
    }
    return true;
}

QMargins overhangMargins(const QRect& frame, const QRect& available, const QSize& contentsMinimum)
{
    auto positive = [](int value) { return std::max(value, 0); };
    const int spareWidth = positive(frame.width() - contentsMinimum.width());
    const int spareHeight = positive(frame.height() - contentsMinimum.height());
    const int left = std::min(positive(available.left() - frame.left()), spareWidth);
    const int top = std::min(positive(available.top() - frame.top()), spareHeight);
    // Left and top take the spare size first, and right and bottom get what is left: spare width
    // 100 with overhangs of 30 and 90 gives left 30 and right 70, so the frame keeps its minimum
    // width.
    const int right = std::min(positive(frame.right() - available.right()), spareWidth - left);
    const int bottom = std::min(positive(frame.bottom() - available.bottom()), spareHeight - top);
    return {left, top, right, bottom};
}

} // namespace frameless
