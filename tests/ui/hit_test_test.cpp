/*
 * Checks the frameless-window geometry helpers and FramelessHelper. A point in a window is sorted
 * into a resize border, a corner, the caption or the client area. Unset border margins get a
 * default value, and a maximised frame gets margins from how far it overhangs the available area.
 * A parameter table runs the point classifier on a 400x300 window with 3 px borders. The title
 * band is tested on a real widget tree, and double-click maximising on a shown frameless window
 * with a helper attached.
 */
#include <frameless/FramelessHelper.h>
#include <frameless/HitTest.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using frameless::HitArea;

namespace {

constexpr QSize kWindow{400, 300};
// With these borders, rows 0-2 and 297-299 and columns 0-2 and 397-399 are border; the table rows
// at y 296 and 297 pin that boundary.
const QMargins kBorders{3, 3, 3, 3};

// One table row: the point, the window's resize directions, whether the point is over the free
// title band (given directly, not computed), and the expected area.
struct HitCase {
    const char* name;
    QPoint pos;
    // resizableH turns on the left and right borders, resizableV the top and bottom ones; a corner
    // needs both, as the CornerNeedsBothDirections row shows.
    bool resizableH;
    bool resizableV;
    // When true, a point that is in no active border classifies as Caption instead of Client, even
    // for a fixed-size window.
    bool overTitleBand;
    HitArea expected;
};

class HitTestTable : public ::testing::TestWithParam<HitCase> {};

TEST_P(HitTestTable, ClassifiesPoint)
{
    const HitCase& c = GetParam();
    EXPECT_EQ(frameless::hitTest(kWindow, c.pos, kBorders, c.resizableH, c.resizableV, c.overTitleBand),
              c.expected);
}

// Each row's name field becomes its test name, so names must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    SamplePoints, HitTestTable,
    ::testing::Values(
        HitCase{"TopBorderResizes", {200, 1}, true, true, true, HitArea::Top},
        HitCase{"TopBorderOfFixedWindowIsClientNotCaption", {200, 1}, false, false, true, HitArea::Client},
        HitCase{"TopBorderOfWidthOnlyWindowIsClient", {200, 2}, true, false, true, HitArea::Client},
        HitCase{"LastBorderRowIsBottom", {200, 299}, true, true, false, HitArea::Bottom},
        HitCase{"RowAboveBottomBorderIsInside", {200, 296}, true, true, false, HitArea::Client},
        HitCase{"BottomBorderStartsAfterRow296", {200, 297}, true, true, false, HitArea::Bottom},
        HitCase{"LeftBorder", {0, 150}, true, true, false, HitArea::Left},
        HitCase{"RightBorder", {399, 150}, true, true, false, HitArea::Right},
        HitCase{"RightBorderOfHeightOnlyWindowIsClient", {399, 150}, false, true, false, HitArea::Client},
        HitCase{"TopLeftCorner", {1, 1}, true, true, true, HitArea::TopLeft},
        HitCase{"TopRightCorner", {398, 2}, true, true, true, HitArea::TopRight},
        HitCase{"BottomLeftCorner", {2, 298}, true, true, false, HitArea::BottomLeft},
        HitCase{"BottomRightCorner", {399, 299}, true, true, false, HitArea::BottomRight},
        HitCase{"CornerNeedsBothDirections", {1, 1}, true, false, true, HitArea::Client},
        HitCase{"FreeTitleBandIsCaption", {200, 20}, true, true, true, HitArea::Caption},
        HitCase{"OutsideTitleBandIsClient", {200, 20}, true, true, false, HitArea::Client},
        HitCase{"FixedWindowStillDragsByTitleBand", {200, 20}, false, false, true, HitArea::Caption}),
    [](const auto& info) { return std::string(info.param.name); });

// Width 4 with 3 px side borders: column 2 is inside the left border (2 < 3) and inside the right
// one (2 >= 4 - 3), so both claim it. hitTest then gives Caption over the band and Client
// elsewhere.
TEST(HitTestEdges, OppositeBordersAtOnceFallBackToTheCaptionTest)
{
    // A window narrower than its two side borders touches both with every column.
    EXPECT_EQ(frameless::hitTest({4, 300}, {2, 100}, kBorders, true, true, true), HitArea::Caption);
    EXPECT_EQ(frameless::hitTest({4, 300}, {2, 100}, kBorders, true, true, false), HitArea::Client);
}

TEST(HitTestEdges, UnsetOrNegativeMarginsUseTheDefaultBorder)
{
    const int d = frameless::kDefaultBorder;
    // Zero and negative sides are replaced by kDefaultBorder while positive ones stay, so {0, -2,
    // 3, 5} becomes {d, d, 3, 5}.
    EXPECT_EQ(frameless::effectiveBorders({0, -2, 3, 5}), QMargins(d, d, 3, 5));
    const QMargins borders = frameless::effectiveBorders({});
    // With default borders, column d-1 is the last left-border column and column d is already
    // inside.
    EXPECT_EQ(frameless::hitTest(kWindow, {d - 1, 150}, borders, true, true, false), HitArea::Left);
    EXPECT_EQ(frameless::hitTest(kWindow, {d, 150}, borders, true, true, false), HitArea::Client);
}

TEST(HitTestEdges, MaximisedMarginsAreTheOverhangPastTheAvailableArea)
{
    const QRect available(0, 0, 1920, 1040);
    struct Case {
        QRect frame;
        QSize contentsMinimum;
        QMargins margins;
    };
    // A frame at (-8, -8) sized 1936x1056 over a 1920x1040 area overhangs 8 px on each side, so
    // each margin is 8. A frame that already fits gets none. In the last row the 1936 px frame
    // leaves 10 px above the 1926 px minimum, so the left side takes its full 8 and the right only
    // 2.
    const Case cases[] = {
        {available, {800, 600}, {}},
        {QRect(-8, -8, 1936, 1056), {800, 600}, {8, 8, 8, 8}},
        {QRect(100, 100, 400, 300), {400, 300}, {}},
        // Contents wider than the area: the frame's width is all theirs, so no side
        // margin (each would widen the window again); the height still has room.
        {QRect(0, -8, 2000, 1056), {2000, 600}, {0, 8, 0, 8}},
        {QRect(-8, -8, 1936, 1056), {1936, 1056}, {}},
        // Room for part of the overhang: the leading side takes it first.
        {QRect(-8, 0, 1936, 1040), {1926, 600}, {8, 0, 2, 0}},
    };
    // Case has no name, so the frame is printed to identify a failing row.
    for (const Case& c : cases) {
        EXPECT_EQ(frameless::overhangMargins(c.frame, available, c.contentsMinimum), c.margins)
            << c.frame.x() << "," << c.frame.y() << " " << c.frame.width() << "x" << c.frame.height();
    }
}

// A window with a 40 px title band: an excluded label with a child icon, a
// button that is not excluded, and free space.
class TitleBandTest : public ::testing::Test {
protected:
    // In window coordinates the band is rows 0-39. The excluded label spans x 10-109 and y 5-34,
    // its icon x 10-29 and y 5-24, and the button x 200-259.
    void SetUp() override
    {
        window.resize(400, 300);
        titleBar = new QWidget(&window);
        titleBar->setGeometry(0, 0, 400, 40);
        excludedLabel = new QLabel(titleBar);
        excludedLabel->setGeometry(10, 5, 100, 30);
        iconInLabel = new QLabel(excludedLabel);
        iconInLabel->setGeometry(0, 0, 20, 20);
        plainButton = new QPushButton(titleBar);
        plainButton->setGeometry(200, 5, 60, 30);
        // Only the label is in the set; its icon child is not listed, yet points over the icon are
        // expected to count as excluded too.
        excluded = {excludedLabel};
    }

    QWidget window;
    QWidget* titleBar = nullptr;
    QLabel* excludedLabel = nullptr;
    QLabel* iconInLabel = nullptr;
    QPushButton* plainButton = nullptr;
    QSet<QWidget*> excluded;
};

TEST_F(TitleBandTest, OnlyFreeAreaAndWidgetsNotExcludedDrag)
{
    EXPECT_TRUE(frameless::isOverTitleBand(&window, {300, 20}, 40, excluded)) << "free band";
    EXPECT_TRUE(frameless::isOverTitleBand(&window, {220, 20}, 40, excluded)) << "not excluded";
    EXPECT_FALSE(frameless::isOverTitleBand(&window, {80, 20}, 40, excluded)) << "excluded";
    EXPECT_FALSE(frameless::isOverTitleBand(&window, {15, 10}, 40, excluded)) << "child of excluded";
    // The band is half-open, so y 40 with a 40 px band already lies below it.
    EXPECT_FALSE(frameless::isOverTitleBand(&window, {300, 40}, 40, excluded)) << "below the band";
    // A height of zero means there is no band at all.
    EXPECT_FALSE(frameless::isOverTitleBand(&window, {300, 20}, 0, excluded)) << "no band";
}

// Reuses the title-band widget tree, parameterised on whether the window can resize.
class DoubleClickTest : public TitleBandTest, public ::testing::WithParamInterface<bool> {};

TEST_P(DoubleClickTest, TitleBandDoubleClickMaximisesOnlyResizableWindows)
{
    const bool resizable = GetParam();
    window.setWindowFlag(Qt::FramelessWindowHint);
    if (!resizable)
        window.setFixedSize(400, 300);
    auto* helper = new FramelessHelper(&window);
    helper->setDraggableMargins(3, 3, 3, 3);
    helper->setTitleBarHeight(40);
    helper->addExcludeItem(excludedLabel);
    window.show();
    // Mouse events need an exposed native window; the assert stops the test if it never appears.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // (300, 20) is free band, away from the 3 px borders and from the excluded label, so the
    // double-click lands on the caption.
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(window.isMaximized(), resizable);
}

// Bool() yields false, then true, and these are named Fixed and Resizable.
INSTANTIATE_TEST_SUITE_P(FramelessWindows, DoubleClickTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Resizable" : "Fixed"; });

} // namespace
