/*
 * Checks that a marquee label scrolls its text only when plain text is wider than the label, and
 * that widening the label or calling stopRoll halts the scroll. Motion is detected by comparing
 * two grabs of the label taken 250 ms apart, so every check shows the label and calls startRoll
 * first.
 */
#include "widgetkit/QtMarqueeLabel.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Whether the label's picture changes while it is shown for a while.
bool moves(QtMarqueeLabel& label)
{
    const QImage before = label.grab().toImage();
    QTest::qWait(250);
    return label.grab().toImage() != before;
}

TEST(MarqueeLabel, RollsOnlyPlainTextThatDoesNotFit)
{
    struct Case {
        QString text;
        int width;
        bool rolls;
    };
    // The third case is the same overflowing text wrapped in bold tags, and it is expected never
    // to roll.
    const Case cases[] = {
        {QStringLiteral("a title far too long for the label that shows it"), 60, true},
        {QStringLiteral("short"), 300, false},
        {QStringLiteral("<b>a title far too long for the label that shows it</b>"), 60, false},
    };
    for (const Case& c : cases) {
        QtMarqueeLabel label;
        label.setText(c.text);
        label.resize(c.width, 24);
        label.show();
        label.startRoll();
        EXPECT_EQ(moves(label), c.rolls) << c.text.toStdString();
    }
}

TEST(MarqueeLabel, StopsWhenWidenedOrStopped)
{
    QtMarqueeLabel label;
    label.setText(QStringLiteral("a title far too long for the label that shows it"));
    label.resize(60, 24);
    label.show();
    label.startRoll();
    ASSERT_TRUE(moves(label));
    label.resize(2000, 24);
    EXPECT_FALSE(moves(label));

    // After narrowing back, startRoll is called again, so narrowing alone is not assumed to
    // restart the scroll.
    label.resize(60, 24);
    label.startRoll();
    ASSERT_TRUE(moves(label));
    label.stopRoll();
    EXPECT_FALSE(moves(label));
}

} // namespace
