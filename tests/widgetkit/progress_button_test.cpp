/*
 * Checks how a progress button paints: the inset rectangle is filled left of the progress fraction
 * in the progress colour, blended over the background at an opacity set by pressed and hovered
 * state, and nothing is filled at 0 or at 100 and above. Pixels are read just either side of the
 * 50% edge of a 202 px button. Further tests show that a new value is painted only after the event
 * loop runs, and that progressChange fires only when the value differs from the last one.
 */
#include "widgetkit/QProgressButton.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QColor kBackground("#4A4A5C");
const QColor kProgress("#956BFF");

QColor blend(const QColor& top, const QColor& bottom, double opacity)
{
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

// Two units per channel absorb rounding in the blend and in the painter.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2;
}

struct PaintCase {
    const char* name;
    float progress;
    bool pressed;
    bool hovered;
    double fillOpacity; // 0: painted as a plain button
};

class ProgressButtonPaint : public ::testing::TestWithParam<PaintCase> {};

TEST_P(ProgressButtonPaint, FillsTheLeftPartInTheProgressColour)
{
    const PaintCase& c = GetParam();
    QProgressButton button;
    button.resize(202, 40); // the inset rectangle is 200 px wide, from x 1 to 200
    button.setDown(c.pressed);
    button.setAttribute(Qt::WA_UnderMouse, c.hovered);
    button.setProgress(c.progress);
    QCoreApplication::processEvents();
    const QImage image = button.grab().toImage();

    // Half of a 200 px rectangle that starts at x 1 ends near x 100, so x 97 is just inside the
    // fill and x 104 just outside.
    const QColor filled = image.pixelColor(97, 20);
    const QColor rest = image.pixelColor(104, 20);
    // At 0, 100 and 150 the button must look plain: the samples match neither the progress colour
    // nor the background.
    if (c.fillOpacity == 0) {
        EXPECT_FALSE(near(filled, kProgress) || near(filled, kBackground)) << filled.name().toStdString();
        EXPECT_FALSE(near(rest, kBackground)) << rest.name().toStdString();
        return;
    }
    const QColor expected = blend(kProgress, kBackground, c.fillOpacity);
    EXPECT_TRUE(near(filled, expected)) << filled.name().toStdString() << " vs " << expected.name().toStdString();
    EXPECT_TRUE(near(rest, kBackground)) << rest.name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(States, ProgressButtonPaint,
                         ::testing::Values(PaintCase{"half", 50, false, false, 1.0},
                                           PaintCase{"half_pressed", 50, true, false, 0.7},
                                           PaintCase{"half_hovered", 50, false, true, 0.6},
                                           PaintCase{"pressed_wins_over_hovered", 50, true, true, 0.7},
                                           PaintCase{"none", 0, false, false, 0},
                                           PaintCase{"complete", 100, false, false, 0},
                                           PaintCase{"above_complete", 150, false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressButtonValue, ReachesThePaintInALaterTurn)
{
    QProgressButton button;
    button.resize(202, 40);
    button.setProgress(50);
    // setProgress defers the repaint: a grab before the event loop runs still shows no fill at x
    // 50.
    EXPECT_FALSE(near(button.grab().toImage().pixelColor(50, 20), kProgress));
    QCoreApplication::processEvents();
    EXPECT_TRUE(near(button.grab().toImage().pixelColor(50, 20), kProgress));
}

TEST(ProgressButtonValue, ReportsOnlyChanges)
{
    QProgressButton button;
    QSignalSpy spy(&button, &QProgressButton::progressChange);
    button.setProgress(0);
    EXPECT_EQ(spy.count(), 1) << "0 differs from the initial value";
    button.setProgress(0);
    EXPECT_EQ(spy.count(), 1);
    // NaN compares unequal to every value, itself included, so each NaN counts as a change and is
    // reported.
    button.setProgress(NAN);
    button.setProgress(NAN);
    EXPECT_EQ(spy.count(), 3) << "NaN never equals the value before";
}

} // namespace
