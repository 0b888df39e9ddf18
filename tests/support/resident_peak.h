#pragma once

#include <cstdint>
#include <functional>

namespace testsupport {

// What the work adds to the process's resident set at its peak, in bytes. The
// allocator hands its free memory back first, so that memory it kept from earlier work
// neither hides the work's nor counts as it.
std::int64_t residentPeakOf(const std::function<void()>& work);

} // namespace testsupport
