#pragma once

#include <spdlog/common.h>

#include <memory>
#include <string>

namespace spdlog {
class logger;
}

namespace testsupport {

// Makes a logger that keeps its lines in memory the default spdlog logger for the
// life of the object; the previous default logger comes back afterwards. Lines
// follow `pattern` ("%L | %v": level letter and message) from `level` up.
class LogCapture {
public:
    explicit LogCapture(const std::string& pattern, spdlog::level::level_enum level = spdlog::level::info);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Everything logged so far, also from other threads.
    std::string text() const;

private:
    class Sink;
    std::shared_ptr<Sink> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

} // namespace testsupport
