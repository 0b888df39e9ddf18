/*
 * Ticks the clock from a 10 ms timer on the constructing thread; longest reads back what the clock
 * kept.
 */
#include "support/stall_meter.h"

#include "helmkit/stall_clock.h"

#include <QTimer>

namespace testsupport {

struct StallMeter::Ticks {
    QTimer timer;
    helmkit::StallClock clock;
};

StallMeter::StallMeter() : ticks_(std::make_unique<Ticks>())
{
    ticks_->timer.setInterval(10);
    // The timer dies with Ticks, so the captured pointer never outlives it.
    QObject::connect(&ticks_->timer, &QTimer::timeout, [ticks = ticks_.get()] { ticks->clock.tick(); });
    ticks_->timer.start();
}

StallMeter::~StallMeter() = default;

std::chrono::milliseconds StallMeter::longest() const
{
    return ticks_->clock.longest();
}

} // namespace testsupport
