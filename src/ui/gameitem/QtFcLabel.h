#pragma once

#include <QColor>
#include <QPixmap>
#include <QSize>
#include <QStringList>
#include <QWidget>

// The cover of a game tile: a picture clipped to rounded corners (the top two, or
// all four), with gradient tag badges along the bottom edge. The prepared picture
// is kept until a new cover or a new fixed size arrives, so later paints only draw;
// from the first paint on, the cover is kept at no more than the size it is drawn
// at (twice the fixed size, or the label's size in device pixels).
class QtFcLabel : public QWidget {
    Q_OBJECT

public:
    explicit QtFcLabel(QWidget* parent = nullptr);

    // Appends a badge; tags only accumulate. No repaint of its own.
    void addTag(QString text);
    const QStringList& tagList() const { return tags; }

    // Kept for callers that colour the free area; the painting leaves it to the
    // style sheet (the label paints a styled background).
    void setBackgroundColor(const QColor& color) { backgroundColor = color; }
    QColor background() const { return backgroundColor; }

    // True rounds all four corners; otherwise the bottom corners stay square.
    void setAllCornersRounded(bool on) { allCornersRounded = on; }

    void setPixmap(const QPixmap& pixmap);
    QPixmap currentPixmap() const { return pixmap; }

    // A fixed cover size, centred in the label and rounded on its own; an invalid
    // size lets the cover fill the label. No repaint of its own.
    void setPixmapSize(QSize size);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList tags;
    QColor backgroundColor;
    QSize pixmapSize{-1, -1};
    bool allCornersRounded = false;
    QPixmap pixmap;
    QPixmap cache;
};
