/*
 * Checks conversion between UTF-8, wide strings and UTF-16LE bytes in helmkit/strings.h, where
 * invalid input becomes U+FFFD replacement characters rather than being rejected. Decoding from
 * UTF-8 stops at the first NUL byte.
 */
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

// In the overlong and surrogate cases, each byte becomes its own replacement character. The
// truncated two-byte sequence becomes just one.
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
    // A lone surrogate and a value above the Unicode range each encode as the three-byte
    // replacement character.
    EXPECT_EQ(helmkit::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
    EXPECT_EQ(helmkit::wideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

// What an export of Wine's regedit holds, UTF-16LE, read as UTF-8.
TEST(Utf16LeToUtf8, PairsSurrogatesAndReplacesWhatIsNoText)
{
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {std::string("A\0\x21\x6A", 4), "A\xE6\xA8\xA1"},
        {std::string("\x3C\xD8\xAE\xDF", 4), "\xF0\x9F\x8E\xAE"},             // a surrogate pair
        {std::string("\x3C\xD8" "A\0", 4), "\xEF\xBF\xBD" "A"},                 // a lone high surrogate
        {std::string("\xAE\xDF", 2), "\xEF\xBF\xBD"},                           // a lone low surrogate
        {std::string("A\0B", 3), "A"},                                           // an odd last byte
    };
    // The streamed text identifies a failing entry, since the array's entries carry no names.
    for (const auto& c : cases)
        EXPECT_EQ(helmkit::utf16LeToUtf8(c.bytes), c.text) << c.text;
}

} // namespace
