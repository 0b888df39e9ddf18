#pragma once

#include "../modal.h"
#include "support/app_fixture.h"
#include "support/wait.h"

#include <QWidget>

namespace mainwindowtest {

// The program's application core (testsupport::AppTest) with the local demo service
// as every service host, for the main window's tests.
class AppTest : public testsupport::AppTest {
protected:
    void SetUp() override;

    // Waits until the start-up chain of the window ended with the home page shown.
    bool waitForHomePage(const QWidget& window) const;
};

// Requests wait in local event loops before a dialog opens: the modal helper polls.
using ::onModalOfClass;
using testsupport::waitFor;

} // namespace mainwindowtest
