#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

namespace textcontrast {

// WCAG contrast ratio of two opaque colours, 1 to 21.
double contrast(QRgb a, QRgb b);

// The highest contrast between a pixel of withText and the same pixel of without
// inside area: the text's ink against the background right under it. 0 when no
// pixel differs, i.e. the text was not drawn there at all.
double inkContrast(const QImage& withText, const QImage& without, const QRect& area);

// One text of a window: where it lies (window coordinates) and how to take it away
// and put it back, so that rendering the window twice shows the text's own pixels.
struct TextSample {
    QString what;
    QRect area;
    std::function<void()> hide;
    std::function<void()> restore;
};

// The visible texts of the window's labels, buttons, line edits and combo boxes, and
// of each row of its item views.
std::vector<TextSample> textsOf(QWidget* window);

// The window rendered as it shows now.
QImage render(QWidget* window);

// The contrast of the sample's text in the window.
double measure(QWidget* window, const TextSample& sample);

} // namespace textcontrast
