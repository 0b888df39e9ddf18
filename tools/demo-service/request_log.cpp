/*
 * Appends each GET's path and Range header under a mutex and returns a copy of the whole list.
 */
#include "request_log.h"

namespace demo {

void RequestLog::record(const std::string& path, const std::string& range)
{
    std::lock_guard lock(mutex_);
    entries_.push_back({{"path", path}, {"range", range}});
}

nlohmann::json RequestLog::entries() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

} // namespace demo
