#pragma once

// The program's log. logInit makes the default logger that every log call uses;
// write log lines with SPDLOG_INFO / SPDLOG_WARN / SPDLOG_ERROR / SPDLOG_DEBUG,
// which hand the source location along. QString and std::wstring arguments are
// written as UTF-8. Every line the logger writes is bounded: a message longer than
// kMaxLogLineBytes keeps its start, cut where a character begins, followed by
// "… (<n> bytes in all)". What outside data puts in a line (an answer, a path, a
// Qt message) therefore costs the log no more than that, whoever logs it.

#include "utils/FmtInstances.h"

#include <helmkit/strings.h>

#include <QString>
#include <QtGlobal>

#include <fmt/format.h>
#include <spdlog/sinks/daily_file_sink.h>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The longest message a log line holds; the log is uploaded with a feedback.
inline constexpr std::size_t kMaxLogLineBytes = std::size_t(16) << 10;

// The daily file sink of the default logger; null until logInit has run, and null
// when the log file could not be opened.
extern std::shared_ptr<spdlog::sinks::daily_file_sink_mt> dailyFileSink;

// Makes the logger "multi_sink" over a colour console sink and a daily file sink
// (logFile with the local date put in before the extension, a new file at 00:00,
// old files kept) and sets it as the default logger: level info, flushed on every
// line of level info or higher. When the file cannot be opened the logger goes on
// with the console alone. May be called again; the new logger replaces the old.
void logInit(const std::wstring& logFile);

// The full path of the log file the daily sink has open; empty without one.
std::wstring currentLogFile();

// Qt message handler: every Qt message becomes a line "[QD] <text>" of the default
// logger at the matching level.
void outputMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

// fmt treats std::wstring as a string of another character type and refuses it in
// a narrow format string; mark it as an ordinary value so the formatter below is used.
FMT_BEGIN_NAMESPACE
namespace detail {
template <>
struct is_string<std::wstring> : std::false_type {};
} // namespace detail
FMT_END_NAMESPACE

template <>
struct fmt::formatter<std::wstring, char> : fmt::formatter<std::string_view, char> {
    template <typename FormatContext>
    auto format(const std::wstring& text, FormatContext& ctx) const
    {
        return fmt::formatter<std::string_view, char>::format(helmkit::wideToUtf8(text), ctx);
    }
};

template <>
struct fmt::formatter<QString, char> : fmt::formatter<std::string_view, char> {
    template <typename FormatContext>
    auto format(const QString& text, FormatContext& ctx) const
    {
        const QByteArray utf8 = text.toUtf8();
        return fmt::formatter<std::string_view, char>::format(
            std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())), ctx);
    }
};
