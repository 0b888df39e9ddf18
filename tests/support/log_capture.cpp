/*
 * Swaps in a default spdlog logger whose sink appends each formatted line to a string. The
 * constructor keeps the previous default logger and the destructor puts it back.
 */
#include "support/log_capture.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include <mutex>

namespace testsupport {

class LogCapture::Sink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::string text()
    {
        // This is the mutex base_sink holds while it calls sink_it_, so a read never sees a line
        // half appended.
        std::lock_guard lock(mutex_);
        return text_;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        spdlog::memory_buf_t line;
        formatter_->format(message, line);
        text_.append(line.data(), line.size());
    }
    // Nothing to flush: the text is already in memory.
    void flush_() override {}

private:
    std::string text_;
};

LogCapture::LogCapture(const std::string& pattern, spdlog::level::level_enum level)
    : sink_(std::make_shared<Sink>())
    , previous_(spdlog::default_logger())
{
    auto logger = std::make_shared<spdlog::logger>("capture", sink_);
    logger->set_pattern(pattern);
    logger->set_level(level);
    spdlog::set_default_logger(logger);
}

LogCapture::~LogCapture()
{
    spdlog::set_default_logger(previous_);
}

std::string LogCapture::text() const
{
    return sink_->text();
}

} // namespace testsupport
