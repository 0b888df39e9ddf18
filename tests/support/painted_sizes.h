#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QSize>
#include <QWidget>

namespace testsupport {

// Records the size a widget has each time it is painted, from construction on.
class PaintedSizes : public QObject {
public:
    explicit PaintedSizes(QWidget* widget)
        : widget(widget)
    {
        widget->installEventFilter(this);
    }
    QList<QSize> sizes;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            sizes.append(widget->size());
        return false;
    }

private:
    QWidget* widget;
};

} // namespace testsupport
