#pragma once

#include <cstdint>

namespace helmkit {

// Blocks the calling thread for at least `ms` milliseconds of the monotonic
// clock; 0 or less returns at once.
void sleepMs(std::int64_t ms);

// Whole seconds of the system clock since 1970-01-01 00:00 UTC.
std::int64_t unixTime();

} // namespace helmkit
