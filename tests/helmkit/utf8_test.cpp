#include "helmkit/strings.h"

#include <gtest/gtest.h>

namespace {

struct Utf8Case {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

class Utf8ToWide : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToWide, Decodes)
{
    EXPECT_EQ(helmkit::utf8ToWide(GetParam().utf8), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8ToWide, ::testing::Values(
    Utf8Case{"empty", "", L""},
    Utf8Case{"ascii", "abc", L"abc"},
    Utf8Case{"cjk", "\xE6\xA8\xA1\xE6\x8B\x9F", L"\u6A21\u62DF"},
    Utf8Case{"astral", "\xF0\x9F\x8E\xAE", std::wstring(1, static_cast<wchar_t>(0x1F3AE))},
    Utf8Case{"stops_at_nul", std::string("ab\0cd", 5), L"ab"},
    Utf8Case{"lone_continuation", "a\x80z", L"a\uFFFDz"},
    Utf8Case{"truncated", "\xE6\xA8", L"\uFFFD"},
    Utf8Case{"overlong", "\xC0\xAF", L"\uFFFD\uFFFD"},
    Utf8Case{"surrogate_encoded", "\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideToUtf8, RoundTripsAndReplacesInvalidScalars)
{
    const std::wstring text = L"ROM \u6A21\u62DF " + std::wstring(1, static_cast<wchar_t>(0x1F3AE));
    EXPECT_EQ(helmkit::utf8ToWide(helmkit::wideToUtf8(text)), text);
    EXPECT_EQ(helmkit::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(helmkit::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

} // namespace
