/*
 * Sets up spdlog's default logger with a console sink and, when it can be opened, a daily file
 * sink. It routes the logger through BoundedLogger, which cuts over-long messages. dailyFileSink
 * is shared with currentLogFile and stays null when the file sink failed. outputMessage forwards
 * Qt's messages into the same logger.
 */
#include "utils/SpdlogUtil.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/regular_file.h>
#include <helmkit/strings.h>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string_view>
#include <vector>

std::shared_ptr<spdlog::sinks::daily_file_sink_mt> dailyFileSink;

namespace {

// Month-day, time with milliseconds, a level letter, then the message. Each line ends in "\r\n".
constexpr const char* kPattern = "%m-%d %T.%e %L | %v";
constexpr const char* kLineEnd = "\r\n";

// The logger whose lines are bounded (SpdlogUtil.h), whatever its callers format.
class BoundedLogger final : public spdlog::logger {
public:
    using spdlog::logger::logger;

    // The copy keeps this type, so clones bound their lines too.
    std::shared_ptr<spdlog::logger> clone(std::string name) override
    {
        auto copy = std::make_shared<BoundedLogger>(*this);
        copy->name_ = std::move(name);
        return copy;
    }

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override
    {
        // For example, a 10000-byte payload over the limit is logged as its leading part cut by
        // helmkit::leadingUtf8, then "… (10000 bytes in all)".
        const std::string_view payload(msg.payload.data(), msg.payload.size());
        if (payload.size() <= kMaxLogLineBytes) {
            spdlog::logger::sink_it_(msg);
            return;
        }
        const std::string cut =
            fmt::format("{}\u2026 ({} bytes in all)", helmkit::leadingUtf8(payload, kMaxLogLineBytes), payload.size());
        // shorter.payload only points into cut, which lives until the base sink_it_ returns.
        spdlog::details::log_msg shorter(msg);
        shorter.payload = spdlog::string_view_t(cut.data(), cut.size());
        spdlog::logger::sink_it_(shorter);
    }
};

// Before the sink opens a day's file (which it does without looking, and which a FIFO
// in its place would hold for ever): refuses anything but a regular file there, as
// an exception the sink passes on, and makes the file when missing.
void refuseWhatIsNoLogFile(const spdlog::filename_t& file)
{
    // The file is made with O_CREAT (mode 0666, less the umask) and closed at once, and the sink
    // then opens it itself.
    const helmkit::OpenedFile log = helmkit::openRegularFile(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (!log.isOpen()) {
        // An error of 0 means openRegularFile found something other than a regular file.
        throw spdlog::spdlog_ex(file + ": " + (log.error != 0 ? std::strerror(log.error) : "not a regular file"));
    }
    ::close(log.fd);
}

} // namespace

void logInit(const std::wstring& logFile)
{
    std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stdout_color_sink_mt>()};
    std::string openError;
    // Made here rather than by the sink, which would leave the folders open to others.
    helmkit::createDirectories(helmkit::parentPath(logFile));
    spdlog::file_event_handlers handlers;
    handlers.before_open = refuseWhatIsNoLogFile;
    try {
        // Rotation happens at 00:00, existing files are appended to rather than truncated, and
        // max_files 0 keeps every day's file.
        dailyFileSink = std::make_shared<spdlog::sinks::daily_file_sink_mt>(
            helmkit::wideToUtf8(logFile), 0, 0, false, 0, handlers);
        sinks.push_back(dailyFileSink);
    } catch (const spdlog::spdlog_ex& e) {
        // On failure only the console sink remains, and the error is logged once the logger below
        // exists.
        dailyFileSink.reset();
        openError = e.what();
    }

    auto logger = std::make_shared<BoundedLogger>("multi_sink", sinks.begin(), sinks.end());
    spdlog::set_default_logger(logger);
    // set_formatter reaches the loggers spdlog has registered, which set_default_logger has just
    // made include this one.
    spdlog::set_formatter(std::make_unique<spdlog::pattern_formatter>(
        kPattern, spdlog::pattern_time_type::local, kLineEnd));
    spdlog::set_level(spdlog::level::info);
    // Every line at info or above is flushed as it is written.
    spdlog::flush_on(spdlog::level::info);

    if (!openError.empty())
        SPDLOG_ERROR("no log file, logging to the console only: {}", openError);
    SPDLOG_INFO("----------------------------------");
}

std::wstring currentLogFile()
{
    if (!dailyFileSink)
        return {};
    return helmkit::utf8ToWide(dailyFileSink->filename());
}

void outputMessage(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    spdlog::level::level_enum level = spdlog::level::debug;
    // Critical and fatal messages both map to err, and any other type stays at debug. The Qt
    // context is ignored, and "[QD]" marks the line as coming from Qt.
    switch (type) {
    case QtDebugMsg:
        level = spdlog::level::debug;
        break;
    case QtInfoMsg:
        level = spdlog::level::info;
        break;
    case QtWarningMsg:
        level = spdlog::level::warn;
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        level = spdlog::level::err;
        break;
    }
    spdlog::default_logger_raw()->log(level, "[QD] {}", text);
}
