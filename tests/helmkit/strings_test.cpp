/*
 * Checks the text helpers in helmkit/strings.h. split and splitW keep every piece, empty ones
 * included. join puts the separator only between items. replaceAll replaces matches that do not
 * overlap, scanning left to right. trim strips only blanks, tabs, CR and LF, and the case
 * functions change ASCII letters only. Each parameterized case has a name that becomes the test's
 * suffix.
 */
#include "helmkit/strings.h"

#include <gtest/gtest.h>

namespace {

using Pieces = std::vector<std::string>;

struct SplitCase {
    const char* name;
    std::string text;
    std::string delim;
    Pieces pieces;
};

class TextSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(TextSplit, KeepsEmptyPieces)
{
    EXPECT_EQ(helmkit::split(GetParam().text, GetParam().delim), GetParam().pieces);
}

// Empty text yields one empty piece, and a delimiter at either end yields an empty piece on that
// side. After a match, the search resumes past the whole delimiter, so "a|||b" split on "||"
// leaves "|b".
INSTANTIATE_TEST_SUITE_P(Cases, TextSplit, ::testing::Values(
    SplitCase{"empty_text", "", ",", {""}},
    SplitCase{"no_delimiter", "abc", ",", {"abc"}},
    SplitCase{"empty_inner_and_trailing", "a,,b,", ",", {"a", "", "b", ""}},
    SplitCase{"leading_delimiter", "|a", "|", {"", "a"}},
    SplitCase{"crlf_line_end", "x\r\n", "\r\n", {"x", ""}},
    SplitCase{"lines", "one\r\ntwo\r\nthree", "\r\n", {"one", "two", "three"}},
    SplitCase{"long_delimiter_not_overlapping", "a|||b", "||", {"a", "|b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextSplitW, SplitsWideAddressLists)
{
    EXPECT_EQ(helmkit::splitW(L"http://a/\u6A21.zip,,http://b/", L","),
              (std::vector<std::wstring>{L"http://a/\u6A21.zip", L"", L"http://b/"}));
    EXPECT_EQ(helmkit::splitW(L"", L"|"), std::vector<std::wstring>{L""});
}

// Two empty items still get one separator between them, giving "|".
TEST(TextJoin, PutsSeparatorBetweenNeighboursOnly)
{
    EXPECT_EQ(helmkit::join({}, ","), "");
    EXPECT_EQ(helmkit::join({"a"}, ","), "a");
    EXPECT_EQ(helmkit::join({"a", "b", "c"}, ","), "a,b,c");
    EXPECT_EQ(helmkit::join({"", ""}, "|"), "|");
}

struct ReplaceCase {
    const char* name;
    std::string text;
    std::string from;
    std::string to;
    std::string result;
};

class TextReplaceAll : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(TextReplaceAll, ReplacesEveryOccurrenceOfTheInput)
{
    const auto& c = GetParam();
    EXPECT_EQ(helmkit::replaceAll(c.text, c.from, c.to), c.result);
}

// Matching resumes after the inserted text, so a replacement that contains the pattern is not
// replaced again. An empty pattern leaves the text as it is.
INSTANTIATE_TEST_SUITE_P(Cases, TextReplaceAll, ::testing::Values(
    ReplaceCase{"longer_replacement", "aXbXc", "X", "--", "a--b--c"},
    ReplaceCase{"shorter_replacement", "a--b--c", "--", "X", "aXbXc"},
    ReplaceCase{"replacement_contains_pattern", "aa", "a", "aa", "aaaa"},
    ReplaceCase{"not_overlapping", "aaa", "aa", "b", "ba"},
    ReplaceCase{"at_both_ends", "%D%/x/%D%", "%D%", "/games", "/games/x//games"},
    ReplaceCase{"absent_pattern", "abc", "z", "y", "abc"},
    ReplaceCase{"empty_pattern", "abc", "", "y", "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextTrim, RemovesOnlyBlanksTabsAndLineEndsAtTheEnds)
{
    EXPECT_EQ(helmkit::trim(" \t\r\n \n"), "");
    EXPECT_EQ(helmkit::trim(""), "");
    EXPECT_EQ(helmkit::trim("\t a b \r\n"), "a b");
    // Vertical tab and form feed are not trimmed.
    EXPECT_EQ(helmkit::trim("\va\f"), "\va\f");
}

TEST(TextCase, ChangesAsciiLettersOnly)
{
    EXPECT_EQ(helmkit::toLower("GAME.ZiP"), "game.zip");
    // The UTF-8 bytes of a capital E with acute accent stay as they are.
    EXPECT_EQ(helmkit::toLower("\xC3\x89T\xC3\xA9.7Z"), "\xC3\x89t\xC3\xA9.7z");
    // The wide upper-case function likewise leaves non-ASCII letters unchanged.
    EXPECT_EQ(helmkit::toUpperW(L"\u00E9t\u00E9/\u00E9a.zip"), L"\u00E9T\u00E9/\u00E9A.ZIP");
}

} // namespace
