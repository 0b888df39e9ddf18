#pragma once

#include <QColor>
#include <QPushButton>

class QPainter;
class QRegion;
class QStyleOptionButton;

// A push button whose background fills from the left with a progress colour. A new
// value reaches the paint in a later turn of the event loop. While the fill shows,
// the label keeps the theme's text colour where it stays legible on the fill under
// it and turns black or white where it would not.
class QProgressButton : public QPushButton {
    Q_OBJECT

public:
    explicit QProgressButton(QWidget* parent = nullptr);

    // Percent; a value of 0 or less, or 100 or more, paints a plain button.
    void setProgress(float percent);
    void setBackgroundColor(const QColor& color) { backgroundColor_ = color; }
    void setProgressColor(const QColor& color) { progressColor_ = color; }

signals:
    void progressChange(float progress);

public slots:
    void onProgressChanged(float progress);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawLabel(QPainter& painter, const QStyleOptionButton& option, const QRegion& area, const QColor& color);

    float shownProgress_ = 0;
    float progress_ = -1;
    QColor backgroundColor_{"#4A4A5C"};
    QColor progressColor_{"#956BFF"};
};
