/*
 * Adds a started demo service to the shared application fixture, and a wait that ends once the
 * main window shows its home page.
 */
#include "app_fixture.h"

#include <QStackedWidget>

namespace mainwindowtest {

void AppTest::SetUp()
{
    testsupport::AppTest::SetUp();
    startDemoService();
}

bool AppTest::waitForHomePage(const QWidget& window) const
{
    return waitFor([&] {
        const auto* stack = window.findChild<QStackedWidget*>("stack");
        return logLines("gamepad watcher started") > 0 && stack->isVisible() && stack->currentIndex() == 0;
    });
}

} // namespace mainwindowtest
