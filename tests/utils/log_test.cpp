/*
 * Tests the logging set up by logInit. Lines go to today's file beside the given base path: a
 * timestamp with milliseconds, a level letter, a bar and the message, ending in CRLF, with a line
 * of 34 dashes written at each start. The tests also cover Qt messages passed through
 * outputMessage, the cut of overlong lines, and the fall-back to the console when no file can be
 * written. LogTest starts logging into a fresh temporary folder in SetUp and reads back today's
 * file by the name testsupport gives it.
 */
#include "utils/SpdlogUtil.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <QtGlobal>

#include <functional>
#include <regex>
#include <vector>

namespace {

class LogTest : public ::testing::Test {
protected:
    // Each test starts with its own folder, so no line from another test can match.
    void SetUp() override { logInit(base()); }

    // The base path names the log, but what gets written is today's file in the same folder, which
    // todaysFile() rebuilds.
    std::wstring base() const { return helmkit::utf8ToWide((dir_ / "logs/orvane.log").string()); }
    std::filesystem::path todaysFile() const { return dir_ / "logs" / testsupport::todaysLogName(); }
    std::string logText() const { return testsupport::readFile(todaysFile()); }

private:
    testsupport::TempDir dir_;
};

TEST_F(LogTest, WritesTodaysFileWithTheLineFormat)
{
    EXPECT_EQ(currentLogFile(), helmkit::utf8ToWide(todaysFile().string()));
    // The folder must carry exactly owner_all, that is 0700.
    EXPECT_EQ(std::filesystem::status(todaysFile().parent_path()).permissions(),
              std::filesystem::perms::owner_all) << "the log folder is private";

    // A QString and a std::wstring argument must both come out as UTF-8 text.
    SPDLOG_WARN("saved {} to {}", QStringLiteral("\u9B42\u6597\u7F57"), std::wstring(L"/\u6E38\u620F"));

    const std::string line = "\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ";
    // regex_match covers the whole file, so it must hold exactly the start separator at info level
    // and the warning.
    const std::regex expected(line + "I \\| -{34}\r\n" + line
                              + "W \\| saved \u9B42\u6597\u7F57 to /\u6E38\u620F\r\n");
    EXPECT_TRUE(std::regex_match(logText(), expected)) << logText();
}

TEST_F(LogTest, NextStartSameDayAppends)
{
    SPDLOG_INFO("first run");
    logInit(base());
    SPDLOG_INFO("second run");

    const std::string text = logText();
    const std::string separator(34, '-');
    const auto first = text.find("first run");
    // The second separator is searched for after the first one. first run must come before it and
    // second run after, which holds only if the second start appended to the file.
    const auto secondSeparator = text.find(separator, text.find(separator) + 1);
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(secondSeparator, std::string::npos);
    EXPECT_LT(first, secondSeparator);
    EXPECT_LT(secondSeparator, text.find("second run"));
}

struct QtMessageCase {
    const char* name;
    QtMsgType type;
    // Qt messages are marked [QD] after the bar.
    const char* letter; // nullptr: the line is dropped
};

class QtMessages : public LogTest, public ::testing::WithParamInterface<QtMessageCase> {};

TEST_P(QtMessages, ArriveAtTheirLevel)
{
    const QMessageLogContext context;
    outputMessage(GetParam().type, context, QStringLiteral("from qt %1").arg(7));

    const std::string text = logText();
    const std::string::size_type found = text.find("| [QD] from qt 7\r\n");
    if (GetParam().letter == nullptr) {
        EXPECT_EQ(found, std::string::npos) << text;
    } else {
        ASSERT_NE(found, std::string::npos) << text;
        // The two bytes before the bar are the level letter and a space, as in "W | [QD] from qt
        // 7".
        EXPECT_EQ(text.substr(found - 2, 2), std::string(GetParam().letter) + " ");
    }
}

// Debug messages are dropped, and critical ones are logged at error level.
INSTANTIATE_TEST_SUITE_P(Cases, QtMessages, ::testing::Values(
    QtMessageCase{"debug", QtDebugMsg, nullptr},
    QtMessageCase{"info", QtInfoMsg, "I"},
    QtMessageCase{"warning", QtWarningMsg, "W"},
    QtMessageCase{"critical", QtCriticalMsg, "E"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTest, QtMessageHandlerReceivesQtWarnings)
{
    // The previous handler is put back at once so that later tests keep Qt's own handling.
    const QtMessageHandler previous = qInstallMessageHandler(outputMessage);
    qWarning("disk %s", "full");
    qInstallMessageHandler(previous);

    EXPECT_NE(logText().find("W | [QD] disk full\r\n"), std::string::npos) << logText();
}

// A line of a megabyte, however it comes, keeps its start, cut where a character
// begins, and says how long it was.
TEST_F(LogTest, ALongLineKeepsItsStartAndItsSize)
{
    // The text is 3 + 1048576 = 1048579 bytes. The Qt case adds "[QD] " for 1048584, and the third
    // case puts the 3-byte character across the size limit so that the cut must step back before
    // it.
    const std::string text = "\u9B42" + std::string(size_t(1) << 20, 'x');  // a character of 3 bytes, then ASCII
    const struct {
        const char* name;
        std::function<void()> write;
        std::string start;
        size_t size;
    } cases[] = {
        {"formatted", [&] { SPDLOG_WARN("{}", text); }, text.substr(0, 64), text.size()},
        {"from qt", [&] { outputMessage(QtWarningMsg, QMessageLogContext(), QString::fromStdString(text)); },
         "[QD] " + text.substr(0, 64), text.size() + 5},
        {"cut inside a character",
         [&] { SPDLOG_WARN("{}{}", std::string(kMaxLogLineBytes - 2, 'z'), text); },
         std::string(kMaxLogLineBytes - 2, 'z'), kMaxLogLineBytes - 2 + text.size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = logText().size();
        c.write();
        const std::string line = logText().substr(before);
        // The 100 bytes leave room for the timestamp, the level and the closing note.
        EXPECT_LE(line.size(), kMaxLogLineBytes + 100);
        const std::string end = "\u2026 (" + std::to_string(c.size) + " bytes in all)\r\n";
        ASSERT_GE(line.size(), end.size());
        EXPECT_EQ(line.substr(line.size() - end.size()), end);
        EXPECT_NE(line.find("| " + c.start), std::string::npos) << line.substr(0, 200);
        // A round trip through QString changes the bytes only if a character was cut in half.
        EXPECT_EQ(QString::fromUtf8(line.c_str()).toUtf8().toStdString(), line) << "cut inside a character";
    }
}

// No log file can be opened (a file where the folder of logs goes), or something that
// is no file stands in today's file's place: a FIFO, which an open for writing would
// wait on for ever, or a folder. The log goes on with the console at once, and what
// stands there is left as it was.
TEST(LogWithoutFile, UnwritableFolderKeepsTheConsole)
{
    testsupport::TempDir dir;
    // A plain file named logs keeps the log folder from being made.
    const std::filesystem::path blocker = dir.write("logs", "not a folder");
    std::vector<std::filesystem::path> logFolders{blocker};
    for (const testsupport::HostileFile shape : {testsupport::HostileFile::Fifo, testsupport::HostileFile::Folder}) {
        logFolders.push_back(dir / testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, logFolders.back() / testsupport::todaysLogName(), &why)) << why;
    }
    for (const std::filesystem::path& folder : logFolders) {
        SCOPED_TRACE(folder.string());
        // Stdout is captured to see that the line still reaches the console.
        testing::internal::CaptureStdout();
        ASSERT_NO_THROW(logInit(helmkit::utf8ToWide((folder / "orvane.log").string())));
        SPDLOG_INFO("still {}", "running");
        const std::string console = testing::internal::GetCapturedStdout();

        EXPECT_TRUE(currentLogFile().empty());
        EXPECT_NE(console.find("I | still running"), std::string::npos) << console;
    }
    // The FIFO must still be a FIFO afterwards, neither opened nor replaced.
    EXPECT_EQ(std::filesystem::status(dir / "Fifo" / testsupport::todaysLogName()).type(), std::filesystem::file_type::fifo);
}

} // namespace
