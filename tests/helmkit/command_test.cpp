/*
 * Tests helmkit's command-line splitting and its runners of child programs, using a helper program
 * whose arguments tell it what to write and how to behave. runCommandLines returns the output
 * split into lines, runCommand returns it whole, and runCommandFor returns a CommandOutput with
 * flags for whether the command started and finished. While a ChildWaitsEnded object lives,
 * running waits are ended and new commands do not start.
 */
#include "helmkit/process.h"

#include "support/temp_dir.h"
#include "support/wait.h"
#include "test_child.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct CommandSplitCase {
    const char* name;
    std::string line;
    std::vector<std::string> args;
};

class SplitCommandLine : public ::testing::TestWithParam<CommandSplitCase> {};

TEST_P(SplitCommandLine, FollowsWindowsQuoting)
{
    EXPECT_EQ(helmkit::splitCommandLine(GetParam().line), GetParam().args);
}

// Backslashes count only before a quote. An even run is halved and the quote opens or closes
// quoting; an odd run is halved and the quote is kept literally. Elsewhere backslashes stay, as
// the path case shows. A doubled quote inside quotes gives one literal quote, and an unclosed
// quote runs to the end of the line.
INSTANTIATE_TEST_SUITE_P(Cases, SplitCommandLine, ::testing::Values(
    CommandSplitCase{"blanks_and_tabs", "  prog \t a  b ", {"prog", "a", "b"}},
    CommandSplitCase{"empty", "   ", {}},
    CommandSplitCase{"quoted_blank", R"(prog "a b" c)", {"prog", "a b", "c"}},
    CommandSplitCase{"quote_mid_word", R"(pre"fix suf"fix)", {"prefix suffix"}},
    CommandSplitCase{"empty_quoted", R"(prog "" x)", {"prog", "", "x"}},
    CommandSplitCase{"doubled_quote_inside", R"(prog "say ""hi""")", {"prog", R"(say "hi")"}},
    CommandSplitCase{"escaped_quote", R"(prog a\"b)", {"prog", R"(a"b)"}},
    CommandSplitCase{"even_backslashes_before_quote", R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
    CommandSplitCase{"odd_backslashes_before_quote", R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
    CommandSplitCase{"windows_path_literal", R"(C:\Games\emu.exe "D:\Roms\My Game.zip")",
              {R"(C:\Games\emu.exe)", R"(D:\Roms\My Game.zip)"}},
    CommandSplitCase{"unterminated_quote", R"(prog "a b)", {"prog", "a b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitCommandLineWide, SplitsLikeTheNarrowForm)
{
    // The wide form keeps the non-ASCII characters and splits only at the unquoted blank.
    EXPECT_EQ(helmkit::splitCommandLine(std::wstring(L"-rom \"\u6A21 \u62DF.zip\"")),
              (std::vector<std::wstring>{L"-rom", L"\u6A21 \u62DF.zip"}));
}

struct LinesCase {
    const char* name;
    std::string arguments; // after the helper program's path
    std::vector<std::string> lines;
    bool result;
};

class RunCommandLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(RunCommandLines, SplitsTheChildsOutput)
{
    std::vector<std::string> lines;
    // The helper's path is quoted so that a blank in the build folder does not split it.
    const bool result = helmkit::runCommandLines("\"" + testChildPath().string() + "\" " + GetParam().arguments, lines);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(result, GetParam().result);
}

// The helper turns the \r and \n escapes into bytes. Output ending in a newline gives a final
// empty line, and only the \r directly before \n is dropped. A run that writes nothing gives one
// empty line and false. A nonzero exit code still gives true.
INSTANTIATE_TEST_SUITE_P(Cases, RunCommandLines, ::testing::Values(
    LinesCase{"crlf", R"(out A\r\nB\r\n)", {"A", "B", ""}, true},
    LinesCase{"lf", R"(out A\nB)", {"A", "B"}, true},
    LinesCase{"carriage_return_before_crlf_stays", R"(out X\r\r\n)", {"X\r", ""}, true},
    LinesCase{"nothing", "", {""}, false},
    LinesCase{"standard_error_too", R"(out A\n err B\n)", {"A", "B", ""}, true},
    LinesCase{"quoted_arguments_arrive_whole", R"(args "a b" c\"d)", {"a b", "c\"d", ""}, true},
    LinesCase{"output_of_a_failing_child", R"(out A\n exit 3)", {"A", ""}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunCommand, MissingProgramGivesTheFailureText)
{
    // An empty command and a program that cannot be found both give the same failure text in place
    // of output.
    EXPECT_EQ(helmkit::runCommand("/nonexistent/helmkit-no-such-program --x"), "Error creating process");
    EXPECT_EQ(helmkit::runCommand(""), "Error creating process");
    std::vector<std::string> lines;
    // runCommandLines puts the failure text in as its only line and returns false.
    EXPECT_FALSE(helmkit::runCommandLines("helmkit-no-such-program", lines));
    EXPECT_EQ(lines, std::vector<std::string>{"Error creating process"});
}

TEST(RunCommand, ReadsOutputLargerThanThePipeBuffer)
{
    // 100000 bytes is more than the default Linux pipe buffer of 64 KiB, so the runner must read
    // while the child writes, or each would wait on the other.
    const std::string big(100000, 'x');
    EXPECT_EQ(helmkit::runCommand("\"" + testChildPath().string() + "\" out " + big), big);
}

// A command that never ends and ignores the request to end: its limit, or the quit's
// end of the waits on child programs, ends it; what it wrote until then is given and
// the child is reaped. Runs on a thread of its own, so that a run that never returns
// fails the test instead of holding it.
struct StuckCase {
    const char* name;
    std::int64_t limitMs;
    bool quit;          // the waits are ended once the command runs
    bool byItsChild;    // the command ends at once; a program it started holds the output
};

class StuckCommand : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckCommand, EndsItWithWhatItWroteAndReapsIt)
{
    const testsupport::TempDir dir;
    const std::filesystem::path pidFile = dir / "pid";
    // The helper writes partial, stores its pid in the file and then sleeps 600000 ms. With
    // byItsChild this part runs under spawn, so the stored pid is that of the started program.
    const std::string stuck = "ignore-term out partial pid \"" + pidFile.string() + "\" sleep 600000";
    const std::string command =
        "\"" + testChildPath().string() + "\" " + (GetParam().byItsChild ? "spawn 7 " + stuck : stuck);
    // Uses a shared promise and a detached thread, so that if the run never returns, the 60 s wait
    // below fails the test and leaves the thread behind instead of blocking.
    auto done = std::make_shared<std::promise<helmkit::CommandOutput>>();
    auto run = done->get_future();
    std::thread([done, command, limit = GetParam().limitMs] {
        done->set_value(helmkit::runCommandFor(command, limit));
    }).detach();

    int pid = 0;
    // Waiting for the pid makes sure the command is already running when the quit is set. A quit
    // set earlier would keep the command from starting at all.
    ASSERT_TRUE(testsupport::waitFor([&] { return (std::ifstream(pidFile) >> pid) && pid > 0; }));
    std::optional<helmkit::ChildWaitsEnded> quit;
    if (GetParam().quit)
        quit.emplace();
    ASSERT_EQ(run.wait_for(60s), std::future_status::ready) << "the command still holds its caller";
    const helmkit::CommandOutput output = run.get();
    EXPECT_TRUE(output.started);
    // The limit or the quit ends the command, never the command itself, so finished is false while
    // the output written before the stop is kept.
    EXPECT_FALSE(output.finished);
    EXPECT_EQ(output.output, "partial");
    if (GetParam().byItsChild)
        EXPECT_TRUE(testsupport::waitFor([pid] { return processEnded(pid); })) << "what the command started runs on";
    else
        EXPECT_EQ(kill(pid, 0), -1) << "the child is gone, reaped";
}

// With a limit of -1 there is no limit, so that case ends only through the quit. A limit of 600000
// ms far outlasts the 60 s wait, so that case also ends by the quit.
INSTANTIATE_TEST_SUITE_P(Cases, StuckCommand, ::testing::Values(
    StuckCase{"limit", 500, false, false},
    StuckCase{"quit_without_a_limit", -1, true, false},
    StuckCase{"quit_before_the_limit", 600000, true, false},
    StuckCase{"limit_held_by_its_child", 500, false, true},
    StuckCase{"quit_held_by_its_child", -1, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// While the waits are ended, nothing starts; afterwards a command runs to its end.
TEST(RunCommand, StartsNothingWhileTheWaitsAreEnded)
{
    const std::string command = "\"" + testChildPath().string() + "\" out done";
    {
        // Scoped so that the waits are ended only for the first run; once this object is
        // destroyed, commands start again.
        const helmkit::ChildWaitsEnded quit;
        const helmkit::CommandOutput output = helmkit::runCommandFor(command, 10000);
        EXPECT_FALSE(output.started);
        EXPECT_EQ(output.output, "Error creating process");
    }
    const helmkit::CommandOutput output = helmkit::runCommandFor(command, 10000);
    EXPECT_TRUE(output.started);
    EXPECT_TRUE(output.finished);
    EXPECT_EQ(output.output, "done");
}

} // namespace
