#pragma once

#include <QtGlobal>

#include <functional>

namespace pixtest {

// What the work adds to the process's resident set at its peak, in bytes. The
// allocator hands its free memory back first, so that memory it kept from earlier work
// neither hides the work's nor counts as it.
qint64 residentPeakOf(const std::function<void()>& work);

} // namespace pixtest
