#pragma once

#include "frameless/HitTest.h"

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QWindow>

class QWidget;

// Gives a top-level widget with Qt::FramelessWindowHint what the system frame
// would: resizing at its borders, dragging by its title band, maximising with a
// double-click on that band, a one-pixel edge in the palette's Mid colour around
// the window while it is neither maximised nor full screen (the content margins
// keep the children inside it), and content margins that keep a maximised
// window's contents on the screen's available area.
//
// Make one per window before the window is first shown, then set the borders,
// the title-bar height and the title-bar widgets that must stay clickable. The
// helper is a child of the window and dies with it.
//
// The mouse is watched on the window's QWindow, before any widget sees it: a
// press on a resizable border starts QWindow::startSystemResize, a drag that
// begins on the free title band starts QWindow::startSystemMove.
class FramelessHelper : public QObject {
    Q_OBJECT
public:
    explicit FramelessHelper(QWidget* window);

    void setDraggableMargins(int left, int top, int right, int bottom);
    QMargins draggableMargins() const { return margins; }
    int titleBarHeight() const { return titleHeight; }

    // Points on item or any of its children keep their clicks.
    void addExcludeItem(QWidget* item);

    // True when pos (window coordinates) is free title band that drags the window.
    bool hitTestVisible(const QPoint& pos) const;

public slots:
    void setTitleBarHeight(int value);
    void triggerMinimizeButtonAction();
    void triggerMaximizeButtonAction();
    void triggerCloseButtonAction();

signals:
    void titleBarHeightChanged(int newValue);
    void scaleFactorChanged(qreal factor);
    void maximizedChanged(bool maximized);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void attachWindowHandle();
    void updateContentMargins();
    bool sizeWillFollow() const;
    bool hasEdge() const;
    void paintEdge();
    bool handleWindowMouse(QEvent* event);
    frameless::HitArea areaAt(const QPoint& pos) const;
    bool isResizable() const;
    void updateCursor(const QPoint& pos);
    void syncPosition();

    QWidget* window;
    QPointer<QWindow> handle;
    QMargins margins;
    int titleHeight = 0;
    QSet<QWidget*> excludeItems;
    bool maximized = false;
    QSize restoredSize;             // the size the window had when it was last maximised
    bool dragPending = false;       // a press on the title band that may become a move
    QPoint pressPos;
    bool edgeCursorShown = false;
    bool positionUnchecked = true;  // since the window was last shown
};
