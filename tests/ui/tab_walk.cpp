#include "tab_walk.h"

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace tabwalk {
namespace {

// Inside every widget around it up to its window, and covered by none stacked above it
// on the way (a parent's children are in their stacking order, the top one last) but a
// translucent layer, under which it stays in sight.
bool wholeInView(const QWidget* widget)
{
    const QWidget* inner = widget;
    for (const QWidget* around = widget->parentWidget(); around && !inner->isWindow();
         inner = around, around = around->parentWidget()) {
        const QRect place(widget->mapTo(around, QPoint(0, 0)), widget->size());
        if (!around->rect().contains(place))
            return false;
        const QObjectList& children = around->children();
        for (qsizetype i = children.indexOf(const_cast<QWidget*>(inner)) + 1; i < children.size(); ++i) {
            const auto* above = qobject_cast<const QWidget*>(children[i]);
            if (above && !above->isWindow() && above->isVisible() && !above->testAttribute(Qt::WA_TranslucentBackground)
                && above->geometry().intersects(place))
                return false;
        }
    }
    return true;
}

QImage shown(QWidget* window, const QWidget* widget)
{
    QApplication::processEvents();
    return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size())).toImage();
}

// A ring, an underline or an accent edge changes a line of pixels at least as long as
// the widget is wide or high, and plainly.
bool differs(const QImage& with, const QImage& without)
{
    if (with.size() != without.size())
        return true;
    int changed = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            const QRgb a = with.pixel(x, y);
            const QRgb b = without.pixel(x, y);
            const int delta = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
            changed += delta >= 48;
        }
    }
    return changed >= std::min(with.width(), with.height());
}

QString nameOf(const QWidget* widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + " " + widget->objectName();
}

} // namespace

std::vector<Stop> walk(QWidget* window, int most)
{
    std::vector<Stop> stops;
    QWidget* first = nullptr;
    for (int i = 0; i < most; ++i) {
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : window;
        QTest::keyClick(from, Qt::Key_Tab);
        QWidget* widget = QApplication::focusWidget();
        if (!widget || widget == first)
            break;
        if (!first)
            first = widget;
        Stop stop;
        stop.widget = widget;
        stop.name = nameOf(widget);
        stop.inView = wholeInView(widget);
        const QImage with = shown(window, widget);
        widget->clearFocus();
        const QImage without = shown(window, widget);
        widget->setFocus(Qt::TabFocusReason);
        stop.shown = differs(with, without);
        stops.push_back(stop);
    }
    return stops;
}

std::vector<Stop> expectEveryStopSeen(QWidget* window)
{
    std::vector<Stop> stops = walk(window);
    EXPECT_FALSE(stops.empty()) << "Tab reaches nothing";
    for (size_t i = 0; i < stops.size(); ++i) {
        EXPECT_TRUE(stops[i].inView) << "stop " << i << ", " << stops[i].name.toStdString() << ", is out of sight";
        EXPECT_TRUE(stops[i].shown) << "stop " << i << ", " << stops[i].name.toStdString() << ", shows nothing";
    }
    return stops;
}

} // namespace tabwalk
