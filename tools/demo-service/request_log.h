#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace demo {

// GET requests (for downloads, for pictures) in the order they came, with their Range
// header, so that a test can tell whether a client fetched a file (again, and from
// which byte) and from which listener.
class RequestLog {
public:
    void record(const std::string& path, const std::string& range);
    // [{"path": "/files/...", "range": "bytes=N-" or ""}, ...]
    nlohmann::json entries() const;

private:
    mutable std::mutex mutex_;
    nlohmann::json entries_ = nlohmann::json::array();
};

} // namespace demo
