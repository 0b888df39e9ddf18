// The cover label's clipping, fixed-size cover and badges, and the star row.

#include "game_page_fixture.h"

#include "ui/gameitem/QtFcLabel.h"
#include "ui/gameitem/QtStarRating.h"

#include <QImage>

#include <limits>

namespace {

using gamepage::GamePageTest;

// A pixmap of a single colour, so any pixel can be tested against that colour.
QPixmap solid(QSize size, QColor color)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    return pixmap;
}

// WA_DontShowOnScreen lets show() lay out and polish the widget without a visible window, so
// grab() paints its real look.
QImage render(QWidget& widget)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    return widget.grab().toImage();
}

// The loose thresholds accept red softened by antialiasing while rejecting background and blended
// corner pixels.
bool isRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60 && qAlpha(pixel) > 200;
}

using CoverLabel = GamePageTest;

// A 200x160 picture fills the 100x80 label. The top-left pixel (0,0) is never red. The bottom-left
// pixel (0,79) is red only while the bottom corners stay square. The centre (50,40) is always red.
TEST_F(CoverLabel, FillingCoverHasSquareBottomCornersUnlessAllAreRounded)
{
    for (const bool allRounded : {false, true}) {
        QtFcLabel label;
        label.resize(100, 80);
        label.setAllCornersRounded(allRounded);
        label.setPixmap(solid({200, 160}, Qt::red));
        const QImage image = render(label);
        EXPECT_FALSE(isRed(image.pixel(0, 0))) << "top corner is rounded";
        EXPECT_EQ(isRed(image.pixel(0, 79)), !allRounded) << "allRounded " << allRounded;
        EXPECT_TRUE(isRed(image.pixel(50, 40)));
    }
}

// The 70x70 cover sits at left 65 and top 49 of the 200x168 label. Its centre (100,84) is red,
// while (63,84) lies outside and is not red. Its own corners at (65,49) and (65,118) are rounded
// off.
TEST_F(CoverLabel, FixedSizeCoverIsCentredAndRoundedOnItsOwn)
{
    QtFcLabel label;
    label.resize(200, 168);
    label.setPixmapSize({70, 70});
    label.setPixmap(solid({300, 100}, Qt::red));
    const QImage image = render(label);
    const int left = (200 - 70) / 2;
    const int top = (168 - 70) / 2;
    EXPECT_TRUE(isRed(image.pixel(left + 35, top + 35)));
    EXPECT_FALSE(isRed(image.pixel(left - 2, top + 35)));
    EXPECT_FALSE(isRed(image.pixel(left, top))) << "the cover's own corner is rounded";
    EXPECT_FALSE(isRed(image.pixel(left, top + 69)));
}

// A 2:1 source scaled to a 70-pixel-high fixed cover is kept at 140x70. Filling the 100x80 label,
// it is kept at the label's own size.
TEST_F(CoverLabel, FullSizeCoverIsKeptOnlyAsLargeAsItIsDrawn)
{
    struct Case {
        const char* name;
        QSize fixedSize;  // invalid: the cover fills the label
        QSize kept;
    };
    const Case cases[] = {
        {"fixed size, drawn at twice its size", {70, 70}, {140, 70}},
        {"filling the label", QSize(), {100, 80}},
    };
    for (const Case& c : cases) {
        QtFcLabel label;
        label.resize(100, 80);
        label.setPixmapSize(c.fixedSize);
        label.setPixmap(solid({1600, 800}, Qt::red));
        const QImage image = render(label);
        EXPECT_EQ(label.currentPixmap().size(), c.kept) << c.name;
        EXPECT_TRUE(isRed(image.pixel(50, 40))) << c.name;
    }
}

// The probe at (4,50) lies inside the first badge near the bottom edge. The pixel at (4,10) above
// it must not be blue. All four tags are kept even if they do not all fit.
TEST_F(CoverLabel, BadgesSitAlongTheBottomEdge)
{
    QtFcLabel label;
    label.resize(120, 60);
    for (const char* tag : {"FC", "网络", "A rather long tag", "Another"})
        label.addTag(tag);
    const QImage image = render(label);
    // The first badge starts at x = 2 and carries the gradient's blue end.
    const QRgb first = image.pixel(4, 60 - 8 - 2);
    const auto bluish = [](QRgb p) { return qBlue(p) - qRed(p) > 100; };
    EXPECT_TRUE(bluish(first));
    EXPECT_FALSE(bluish(image.pixel(4, 10)));
    EXPECT_EQ(label.tagList().size(), 4);
}

// On the small covers of the newest games (52 px) a platform's name such as "ARCADE"
// is wider than the cover: its badge still ends inside the cover, none cut by its edge.
TEST_F(CoverLabel, BadgesEndInsideASmallCover)
{
    // Scans the lower half of the 52x52 cover for badge-blue pixels. The rightmost one must stop
    // short of the last column, x = 51.
    for (const char* tag : {"ARCADE", "A rather long tag"}) {
        SCOPED_TRACE(tag);
        QtFcLabel label;
        label.resize(52, 52);
        label.addTag(tag);
        const QImage image = render(label);
        const auto badge = [](QRgb p) { return qBlue(p) > 200 && qGreen(p) < 150; };
        int right = -1;
        for (int x = 0; x < image.width(); ++x) {
            for (int y = image.height() / 2; y < image.height(); ++y) {
                if (badge(image.pixel(x, y)))
                    right = x;
            }
        }
        ASSERT_GE(right, 0) << "no badge";
        EXPECT_LT(right, image.width() - 1) << "the badge runs into the cover's edge";
    }
}

// Star i is probed at x = 16i+6, y = 8 and compared with the top-right corner pixel as background.
// Stars 0 to 4 lie at x = 6 to 70, and x = 86 must be empty.
TEST_F(CoverLabel, FiveStarsSixteenPixelsApart)
{
    QtStarRating stars;
    stars.resize(100, 16);
    stars.setCount(5);
    const QImage image = render(stars);
    const QRgb background = image.pixel(99, 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(image.pixel(16 * i + 6, 8), background) << "star " << i;
    EXPECT_EQ(image.pixel(16 * 5 + 6, 8), background);
}

// With the largest int as count, every star slot that fits in 100 pixels (x = 6, 22, ... 86, six
// slots) must be drawn, and nothing more is asked.
TEST_F(CoverLabel, AnyRatingFillsTheRowAtMost)
{
    QtStarRating stars;
    stars.resize(100, 16);
    stars.setCount(std::numeric_limits<int>::max());
    const QImage image = render(stars);
    const QRgb background = image.pixel(99, 0);
    for (int i = 0; 16 * i + 6 < 100; ++i)
        EXPECT_NE(image.pixel(16 * i + 6, 8), background) << "star " << i;
}

// Zero and -1 both leave the first star's slot at (6,8) equal to the background.
TEST_F(CoverLabel, NoStarsForAMissingOrNegativeRating)
{
    for (const int count : {0, -1}) {
        QtStarRating stars;
        stars.resize(100, 16);
        stars.setCount(count);
        const QImage image = render(stars);
        EXPECT_EQ(image.pixel(6, 8), image.pixel(99, 0));
    }
}

} // namespace
