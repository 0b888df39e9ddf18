#pragma once

#include "support/app_fixture.h"
#include "support/wait.h"

#include <QWidget>

#include <functional>

namespace mainwindowtest {

// The program's application core (testsupport::AppTest) with the local demo service
// as every service host, for the main window's tests.
class AppTest : public testsupport::AppTest {
protected:
    void SetUp() override;

    // Waits until the start-up chain of the window ended with the home page shown.
    bool waitForHomePage(const QWidget& window) const;
};

// Runs action once on the first modal window of that class that comes up while
// events are processed (requests wait in local event loops before a dialog opens).
void onModalOfClass(const char* className, std::function<void(QWidget*)> action);

using testsupport::waitFor;

} // namespace mainwindowtest
