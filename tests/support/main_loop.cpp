#include "support/main_loop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

namespace testsupport {

void runMainLoopUntilNothingAsksToEnd()
{
    constexpr int kOurs = -7310;
    for (int round = 0; round < 10; ++round) {
        QObject context;  // takes the request below along when it goes
        QTimer::singleShot(0, &context, [] { QCoreApplication::exit(kOurs); });
        const int code = QCoreApplication::exec();
        // A window that closed while the loop ran has queued a request to end it,
        // which would end a later case's loops: it goes too, as when a window shows.
        QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::Quit);
        if (code == kOurs)
            return;
    }
    ADD_FAILURE() << "the test keeps asking the event loop to end";
}

} // namespace testsupport
