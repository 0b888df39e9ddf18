#include "frameless/FramelessHelper.h"

#include "frameless/HitTest.h"

#include "NativePosition.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

using frameless::HitArea;

namespace {

// Width of the line drawn around a window that is neither maximised nor full screen:
// window managers give an undecorated window no border or shadow of their own.
constexpr int kEdgeWidth = 1;

Qt::CursorShape cursorFor(HitArea area)
{
    switch (area) {
    case HitArea::Left:
    case HitArea::Right: return Qt::SizeHorCursor;
    case HitArea::Top:
    case HitArea::Bottom: return Qt::SizeVerCursor;
    case HitArea::TopLeft:
    case HitArea::BottomRight: return Qt::SizeFDiagCursor;
    case HitArea::TopRight:
    case HitArea::BottomLeft: return Qt::SizeBDiagCursor;
    case HitArea::Client:
    case HitArea::Caption: break;
    }
    return Qt::ArrowCursor;
}

} // namespace

FramelessHelper::FramelessHelper(QWidget* window)
    : QObject(q_check_ptr(window)), window(window)
{
    window->installEventFilter(this);
    attachWindowHandle();
    updateContentMargins();
}

void FramelessHelper::setDraggableMargins(int left, int top, int right, int bottom)
{
    margins = QMargins(left, top, right, bottom);
}

void FramelessHelper::setTitleBarHeight(int value)
{
    if (value == titleHeight)
        return;
    titleHeight = value;
    emit titleBarHeightChanged(value);
}

void FramelessHelper::addExcludeItem(QWidget* item)
{
    excludeItems.insert(item);
}

bool FramelessHelper::hitTestVisible(const QPoint& pos) const
{
    return frameless::isOverTitleBand(window, pos, titleHeight, excludeItems);
}

HitArea FramelessHelper::areaAt(const QPoint& pos) const
{
    // A maximised window keeps its size, as with a system frame.
    const bool free = !window->isMaximized();
    const bool horizontally = free && window->minimumWidth() < window->maximumWidth();
    const bool vertically = free && window->minimumHeight() < window->maximumHeight();
    return frameless::hitTest(window->size(), pos, frameless::effectiveBorders(margins), horizontally,
                              vertically, hitTestVisible(pos));
}

bool FramelessHelper::isResizable() const
{
    return window->minimumWidth() < window->maximumWidth()
        && window->minimumHeight() < window->maximumHeight();
}

void FramelessHelper::triggerMinimizeButtonAction()
{
    window->showMinimized();
}

void FramelessHelper::triggerMaximizeButtonAction()
{
    if (window->windowState() & Qt::WindowMaximized)
        window->showNormal();
    else
        window->showMaximized();
}

void FramelessHelper::triggerCloseButtonAction()
{
    window->close();
}

void FramelessHelper::attachWindowHandle()
{
    QWindow* current = window->windowHandle();
    if (!current || current == handle)
        return;
    const bool first = handle.isNull();
    if (handle)
        handle->removeEventFilter(this);
    handle = current;
    handle->installEventFilter(this);
    const qreal factor = handle->devicePixelRatio();
    if (first && !qFuzzyCompare(factor, 1.0))
        emit scaleFactorChanged(factor);
}

void FramelessHelper::updateContentMargins()
{
    QScreen* screen = window->screen();
    if (window->isMaximized() && screen) {
        // What the contents need without the margins in force now.
        const QSize contentsMinimum = window->minimumSizeHint().shrunkBy(window->contentsMargins()).expandedTo({0, 0});
        // The native window knows its new place first: the widget learns a new size
        // and a new place one after the other (its resize event comes while it still
        // stands where the restored window stood), and the place alone may change later.
        const QRect frame = handle ? handle->frameGeometry() : window->frameGeometry();
        window->setContentsMargins(frameless::overhangMargins(frame, screen->availableGeometry(), contentsMinimum));
    } else if (hasEdge()) {
        window->setContentsMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
    } else {
        window->setContentsMargins(0, 0, 0, 0);
    }
}

// A window that has just been maximised or restored still has the size it is leaving;
// the window manager's resize follows. The contents are laid out for the new margins
// with that resize (the Resize event), not a first time at the old size: that
// layout repainted the whole window once more just before the resize painted it,
// and on a large screen the second paint waited for the display to take the first.
bool FramelessHelper::sizeWillFollow() const
{
    if (window->isMaximized()) {
        const QScreen* screen = window->screen();
        if (!screen)
            return false;
        const QSize area = screen->availableGeometry().size();
        return window->width() < area.width() || window->height() < area.height();
    }
    return hasEdge() && restoredSize.isValid() && window->size() != restoredSize;
}

bool FramelessHelper::hasEdge() const
{
    return !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
}

void FramelessHelper::paintEdge()
{
    // The window's background is already painted and its children, kept inside the
    // edge by the content margins, are painted after it.
    QPainter painter(window);
    painter.setPen(QPen(window->palette().color(QPalette::Mid), kEdgeWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(window->rect().adjusted(0, 0, -kEdgeWidth, -kEdgeWidth));
}

bool FramelessHelper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (window->isMaximized() != maximized) {
                maximized = window->isMaximized();
                if (maximized)
                    restoredSize = window->size();
                emit maximizedChanged(maximized);
            }
            if (!sizeWillFollow())
                updateContentMargins();
            break;
        case QEvent::Resize:
        case QEvent::Move:
            updateContentMargins();
            break;
        case QEvent::Paint:
            if (hasEdge())
                paintEdge();
            break;
        case QEvent::Show:
            positionUnchecked = true;
            attachWindowHandle();
            break;
        case QEvent::WinIdChange:
            attachWindowHandle();
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == handle) {
        if (event->type() == QEvent::Expose && positionUnchecked && handle->isExposed()) {
            positionUnchecked = false;
            syncPosition();
        }
        return handleWindowMouse(event);
    }
    return false;
}

// A window moved or resized just before it is shown may have Qt take its position
// from the moment in which the window manager has put it into its frame but not yet
// placed that frame: Qt then believes the window sits at the screen's corner until it
// moves, so a drag by the title band makes it leap by its own position and popups
// open away from it. Once the window is on the screen, its real position is asked
// for and handed to Qt. Only for a window of its own size: a window maximised
// meanwhile may already fill the screen while Qt still has its old place and size,
// and handing those to the window manager would take the maximised size back.
void FramelessHelper::syncPosition()
{
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const std::optional<QPoint> real = frameless::nativeTopLeft(handle);
    if (real && *real != handle->position())
        handle->setPosition(*real);
}

bool FramelessHelper::handleWindowMouse(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint pos = me->position().toPoint();
        const HitArea area = areaAt(pos);
        if (const Qt::Edges edges = frameless::resizeEdges(area)) {
            handle->startSystemResize(edges);
            return true;
        }
        if (area != HitArea::Caption)
            return false;
        // The move starts only once the mouse travels, so a double-click still arrives.
        dragPending = true;
        pressPos = pos;
        return true;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint pos = me->position().toPoint();
        if (dragPending) {
            if ((pos - pressPos).manhattanLength() >= QApplication::startDragDistance()) {
                dragPending = false;
                handle->startSystemMove();
            }
            return true;
        }
        if (me->buttons() == Qt::NoButton)
            updateCursor(pos);
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (!dragPending)
            return false;
        dragPending = false;
        return true;
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || areaAt(me->position().toPoint()) != HitArea::Caption)
            return false;
        // A window of fixed size ignores the double-click.
        if (isResizable())
            triggerMaximizeButtonAction();
        return true;
    }
    case QEvent::Leave:
        if (edgeCursorShown) {
            handle->setCursor(window->cursor());
            edgeCursorShown = false;
        }
        return false;
    default:
        return false;
    }
}

void FramelessHelper::updateCursor(const QPoint& pos)
{
    const HitArea area = areaAt(pos);
    if (frameless::resizeEdges(area)) {
        handle->setCursor(cursorFor(area));
        edgeCursorShown = true;
    } else if (edgeCursorShown) {
        QWidget* under = window->childAt(pos);
        handle->setCursor((under ? under : window)->cursor());
        edgeCursorShown = false;
    }
}
