/*
 * Checks that one downward wheel notch over a left-to-right list scrolls it sideways when its
 * horizontalWheel flag is set, and downward when it is not; the other scroll bar must stay at zero
 * in each case.
 */
#include "widgetkit/QtListWidget2.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Items taller than the list, so that it scrolls both ways and the wheel has a choice.
TEST(HorizontalList, WheelDownScrollsRight)
{
    // Each pass builds a fresh list, so no scroll position carries over from the other flag.
    for (bool horizontalWheel : {true, false}) {
        QtListWidget2 list;
        list.horizontalWheel = horizontalWheel;
        list.setFlow(QListView::LeftToRight);
        list.setWrapping(false);
        for (int i = 0; i < 50; ++i) {
            auto* item = new QListWidgetItem(QStringLiteral("game %1").arg(i), &list);
            item->setSizeHint(QSize(80, 100));
        }
        list.resize(200, 60);
        list.show();
        QCoreApplication::processEvents();
        // Both maxima above zero prove that either direction could move, so each expectation means
        // something.
        ASSERT_GT(list.horizontalScrollBar()->maximum(), 0);
        ASSERT_GT(list.verticalScrollBar()->maximum(), 0);

        const QPointF pos(100, 30);
        // An angle delta of -120 on y is one notch turned downward.
        QWheelEvent down(pos, list.viewport()->mapToGlobal(pos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false, Qt::MouseEventNotSynthesized, QPointingDevice::primaryPointingDevice());
        // Wheel events go to the viewport, where a scroll area handles them.
        QCoreApplication::sendEvent(list.viewport(), &down);
        EXPECT_EQ(list.horizontalScrollBar()->value() > 0, horizontalWheel) << horizontalWheel;
        EXPECT_EQ(list.verticalScrollBar()->value() > 0, !horizontalWheel) << horizontalWheel;
    }
}

} // namespace
