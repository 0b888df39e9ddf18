#include "support/wait.h"

#include <QCoreApplication>
#include <QEvent>

#include <algorithm>
#include <thread>

namespace testsupport {

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    using namespace std::chrono_literals;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Looks often at first, then every 50 ms, so that a long wait leaves the machine
    // to the programs the test waits for.
    std::chrono::milliseconds pause = 2ms;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Objects handed to deleteLater() outside an event loop go here, as in a loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace testsupport
