#include "helmkit/process.h"

#include "test_child.h"

#include <gtest/gtest.h>

namespace {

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
    const bool result = helmkit::runCommandLines("\"" + testChildPath().string() + "\" " + GetParam().arguments, lines);
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_EQ(result, GetParam().result);
}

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
    EXPECT_EQ(helmkit::runCommand("/nonexistent/helmkit-no-such-program --x"), "Error creating process");
    EXPECT_EQ(helmkit::runCommand(""), "Error creating process");
    std::vector<std::string> lines;
    EXPECT_FALSE(helmkit::runCommandLines("helmkit-no-such-program", lines));
    EXPECT_EQ(lines, std::vector<std::string>{"Error creating process"});
}

TEST(RunCommand, ReadsOutputLargerThanThePipeBuffer)
{
    const std::string big(100000, 'x');
    EXPECT_EQ(helmkit::runCommand("\"" + testChildPath().string() + "\" out " + big), big);
}

} // namespace
