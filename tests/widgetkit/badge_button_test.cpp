/*
 * Checks where the red-dot tool button puts its badge for each alignment and dot size, and that
 * the badge is painted only when the count is positive.
 */
#include "widgetkit/QtToolButtonRedDot.h"

#include <gtest/gtest.h>

namespace {

// On a 40 x 36 button the dot stays 2 px from the edges it is aligned to and is centred otherwise:
// left-bottom gives y = 36 - 2 - 15 = 19, and centre with 10 x 8 gives (15, 14).
TEST(BadgeButton, PlacesTheBadgeByItsAlignment)
{
    struct Case {
        int alignment;
        QSize dotSize;
        QRect expected;
    };
    const Case cases[] = {
        {Qt::AlignRight | Qt::AlignTop, QSize(), {23, 2, 15, 15}}, // 3/7 of 36 px, 2 px from the corner
        {Qt::AlignLeft | Qt::AlignBottom, QSize(), {2, 19, 15, 15}},
        {Qt::AlignCenter, QSize(10, 8), {15, 14, 10, 8}},
        {Qt::AlignRight | Qt::AlignVCenter, QSize(6, 6), {32, 15, 6, 6}},
    };
    for (const Case& c : cases) {
        QtToolButtonRedDot button;
        button.resize(40, 36);
        button.alignment = c.alignment;
        button.setDotSize(c.dotSize);
        EXPECT_EQ(button.dotRect(), c.expected) << c.alignment;
    }
}

TEST(BadgeButton, ShowsTheBadgeOnlyWithACount)
{
    for (int count : {0, -1, 3}) {
        QtToolButtonRedDot button;
        button.resize(40, 36);
        button.count = count;
        const QImage image = button.grab().toImage();
        const QRect dot = button.dotRect();
        const QColor inside = image.pixelColor(dot.left() + 2, dot.center().y());
        EXPECT_EQ(inside == button.dotColor, count > 0) << count;
    }
}

} // namespace
