#include "helmkit/timeutil.h"

#include <chrono>
#include <thread>

namespace helmkit {

void sleepMs(std::int64_t ms)
{
    if (ms <= 0)
        return;
    // sleep_for waits on the monotonic clock, so a change of the wall clock
    // neither shortens nor stretches the wait, and it cannot overflow the way
    // a deadline of now() plus a huge value would.
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::int64_t unixTime()
{
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace helmkit
