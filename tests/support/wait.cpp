#include "support/wait.h"

#include <QCoreApplication>
#include <QEvent>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

namespace testsupport {

double overcommitment()
{
    // "0.52 0.58 0.59 3/712 4242": the load averages of the last 1, 5 and 15 minutes,
    // then the tasks ready to run now and all tasks.
    std::ifstream load("/proc/loadavg");
    double lastMinute = 0;
    double longer = 0;
    long readyNow = 0;
    load >> lastMinute >> longer >> longer >> readyNow;
    const long processors = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    const double ready = std::max(lastMinute, static_cast<double>(readyNow));
    return std::clamp(ready / static_cast<double>(processors), 1.0, kMostOvercommitment);
}

std::chrono::milliseconds stretched(std::chrono::milliseconds limit)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(limit * overcommitment());
}

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    // The part of the limit used so far: each stretch of the wait divided by how many
    // times over the machine was committed when it ended.
    std::chrono::duration<double, std::milli> used(0);
    auto last = Clock::now();
    // Looks often at first, then every 50 ms, so that a long wait leaves the machine
    // to the programs the test waits for.
    std::chrono::milliseconds pause = 2ms;
    while (!condition()) {
        const auto now = Clock::now();
        used += (now - last) / overcommitment();
        last = now;
        if (used >= limit)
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
