#pragma once

#include <QWidget>

class QSvgRenderer;

// A row of star icons, 16 px apart, for a game's rating. A press on it is taken
// here and reaches neither the tile nor the list that holds it.
class QtStarRating : public QWidget {
    Q_OBJECT

public:
    explicit QtStarRating(QWidget* parent = nullptr);

    // Repaints only when the count changes; 0 or less shows no star, and of a count
    // larger than the row only the stars that fit its width are drawn.
    void setCount(int value);
    int starCount() const { return count; }

    QSize sizeHint() const override { return {80, 16}; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int count = -1;
    QSvgRenderer* star;
};
