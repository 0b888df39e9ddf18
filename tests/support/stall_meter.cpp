#include "support/stall_meter.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace testsupport {

struct StallMeter::Ticks {
    QTimer timer;
    QElapsedTimer sinceLast;
    qint64 longestMs = 0;
};

StallMeter::StallMeter() : ticks_(std::make_unique<Ticks>())
{
    ticks_->timer.setInterval(10);
    ticks_->sinceLast.start();
    QObject::connect(&ticks_->timer, &QTimer::timeout, [ticks = ticks_.get()] {
        ticks->longestMs = std::max(ticks->longestMs, ticks->sinceLast.restart());
    });
    ticks_->timer.start();
}

StallMeter::~StallMeter() = default;

std::chrono::milliseconds StallMeter::longest() const
{
    return std::chrono::milliseconds(std::max(ticks_->longestMs, ticks_->sinceLast.elapsed()));
}

} // namespace testsupport
