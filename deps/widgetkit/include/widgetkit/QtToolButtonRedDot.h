#pragma once

#include <QColor>
#include <QSize>
#include <QToolButton>

// A tool button with a round count badge. Its users write the fields directly and
// call update() afterwards.
class QtToolButtonRedDot : public QToolButton {
    Q_OBJECT

public:
    explicit QtToolButtonRedDot(QWidget* parent = nullptr);

    void setDotSize(const QSize& size) { dotSize = size; }
    // The badge: dotSize, or a square of 3/7 of the button's height, placed by alignment.
    QRect dotRect() const;

    // No badge while 0 or less.
    int count = 0;
    QSize dotSize;
    int alignment = Qt::AlignRight | Qt::AlignTop;
    // Distance of the badge from the edges it is aligned to.
    int margin = 2;
    // A red dark enough for the white digits to keep a 4.5:1 contrast.
    QColor dotColor{"#d92d20"};
    QColor textColor = Qt::white;

protected:
    void paintEvent(QPaintEvent* event) override;
};
