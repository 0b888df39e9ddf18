// The main window from the keyboard: Tab through the navigation, the title bar and the
// home page with its games.

#include "app_fixture.h"

#include "../tab_walk.h"

#include "ui/mainwindow/MainWindow.h"

#include <widgetkit/QtCarousel.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mainwindowtest::waitFor;

class HomeKeyboard : public mainwindowtest::AppTest {};

// Every stop shows where it is and comes into view (the home page scrolls to the games
// below its first screen), no holder of a page is a stop of its own, and the carousel
// at the top comes before the games below it.
TEST_F(HomeKeyboard, EveryTabStopOfTheHomePageIsSeenInItsPlace)
{
    MainWindow window;
    window.resize(1280, 720);
    window.show();
    ASSERT_TRUE(waitForHomePage(window));
    auto* carousel = window.findChild<QtCarousel*>("wigBanner");
    auto* weekly = window.findChild<QListWidget*>("lstWeek");
    ASSERT_TRUE(waitFor([&] {
        return !carousel->items().isEmpty() && weekly->count() > 0 && weekly->itemWidget(weekly->item(0));
    })) << "the home page did not fill";
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const std::vector<tabwalk::Stop> stops = tabwalk::expectEveryStopSeen(&window);
    const auto at = [&stops](const QWidget* widget) {
        return std::find_if(stops.begin(), stops.end(), [widget](const tabwalk::Stop& stop) {
            return stop.widget && (widget->isAncestorOf(stop.widget) || stop.widget == widget);
        });
    };
    EXPECT_LT(at(carousel), at(weekly)) << "the weekly games come before the carousel above them";
}

} // namespace
