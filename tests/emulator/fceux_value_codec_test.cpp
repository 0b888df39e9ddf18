/*
 * Tests the two static conversions in FceuxConfig between a configuration file's value text and an
 * option's raw bytes. parseValue is fed a text and a byte buffer whose size is the width. Each
 * case gives the bytes before and after, so any byte a parse leaves alone is checked too. The
 * decimal, "0x" hexadecimal and "base64:" forms each get their own suite. formatValue cases show
 * that the width picks the written form: widths 1 and 2 print unsigned decimal, width 4 signed
 * decimal, and other widths base64.
 */
#include "emulator/FceuxConfig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// One parseValue call: the text, the buffer as it starts and ends, and the value parseValue must
// return.
struct ParseCase {
    const char* name;
    std::string text;
    Bytes before; // the value's bytes before parsing; its size is the width
    Bytes after;
    // Expected return; a false result may still leave some bytes written, as in
    // short_last_group_keeps_earlier.
    bool parsed;
};

class FceuxParseValue : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FceuxParseValue, StoresTheDecodedBytes)
{
    const ParseCase& c = GetParam();
    // A copy, so the parse writes into a buffer that still holds the case's starting bytes.
    Bytes value = c.before;
    EXPECT_EQ(FceuxConfig::parseValue(c.text, value.data(), static_cast<int>(value.size())), c.parsed);
    EXPECT_EQ(value, c.after);
}

// Four distinct non-zero bytes, so any byte the parse keeps shows up unchanged in the expected
// result.
const Bytes kFilled4{0xAA, 0xBB, 0xCC, 0xDD};

// Decimal text is stored little-endian and cut to the width. 44100 is 0xAC44, giving 44 AC 00 00.
// 300 in one byte keeps 300 - 256 = 0x2C. 65537 in two bytes keeps 01 00. Text without digits
// stores zero and still returns true. Width 8 is refused and left untouched.
INSTANTIATE_TEST_SUITE_P(Decimal, FceuxParseValue, ::testing::Values(
    ParseCase{"plain", "44100", kFilled4, {0x44, 0xAC, 0x00, 0x00}, true},
    ParseCase{"negative", "-1", kFilled4, {0xFF, 0xFF, 0xFF, 0xFF}, true},
    ParseCase{"unsigned_max_wraps", "4294967295", kFilled4, {0xFF, 0xFF, 0xFF, 0xFF}, true},
    ParseCase{"blanks_sign_and_trailing_text", " \t+12abc", kFilled4, {0x0C, 0x00, 0x00, 0x00}, true},
    ParseCase{"no_digits_is_zero", "abc", kFilled4, {0x00, 0x00, 0x00, 0x00}, true},
    ParseCase{"prefix_alone_is_decimal", "0x", kFilled4, {0x00, 0x00, 0x00, 0x00}, true},
    ParseCase{"byte_truncates", "300", {0xAA}, {0x2C}, true},
    ParseCase{"byte_negative", "-1", {0xAA}, {0xFF}, true},
    ParseCase{"word_truncates", "65537", {0xAA, 0xBB}, {0x01, 0x00}, true},
    ParseCase{"refused_for_a_double", "1.5", Bytes(8, 0xAA), Bytes(8, 0xAA), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Each hex digit pair becomes one byte in the order written, not by numeric value. Only whole
// pairs are stored, and bytes past them are kept, so "0x123" writes 0x12 and drops the lone 3.
// Pairs beyond the width are ignored.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, FceuxParseValue, ::testing::Values(
    ParseCase{"pairs_in_memory_order", "0x01020304", kFilled4, {0x01, 0x02, 0x03, 0x04}, true},
    ParseCase{"two_pairs_keep_the_rest", "0x1234", kFilled4, {0x12, 0x34, 0xCC, 0xDD}, true},
    ParseCase{"single_digit_changes_nothing", "0x1", kFilled4, kFilled4, true},
    ParseCase{"odd_digit_ignored", "0x123", kFilled4, {0x12, 0xBB, 0xCC, 0xDD}, true},
    ParseCase{"upper_prefix_and_lower_digits", "0Xab0c", {0, 0}, {0xAB, 0x0C}, true},
    ParseCase{"stops_at_the_width", "0x112233", {0xAA}, {0x11}, true},
    ParseCase{"any_width", "0x0000000000001040", Bytes(8, 0xAA), {0, 0, 0, 0, 0, 0, 0x10, 0x40}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Decoded bytes fill the buffer from byte 0 and the rest is kept. Padding ends a group and
// decoding goes on after it. A bad character returns false with nothing written. An incomplete
// last group returns false after the earlier groups are stored. "Base64:" is not the prefix, so it
// reads as decimal with no digits and stores zero.
INSTANTIATE_TEST_SUITE_P(Base64, FceuxParseValue, ::testing::Values(
    ParseCase{"three_bytes", "base64:AQID", kFilled4, {0x01, 0x02, 0x03, 0xDD}, true},
    ParseCase{"one_byte_group", "base64:AQ==", kFilled4, {0x01, 0xBB, 0xCC, 0xDD}, true},
    ParseCase{"two_byte_group", "base64:AQI=", kFilled4, {0x01, 0x02, 0xCC, 0xDD}, true},
    ParseCase{"groups_continue", "base64:AQ==AgM=", kFilled4, {0x01, 0x02, 0x03, 0xDD}, true},
    ParseCase{"full_width_ignores_the_rest", "base64:AQIDBAUG!!", kFilled4, {0x01, 0x02, 0x03, 0x04}, true},
    ParseCase{"nothing_after_prefix", "base64:", kFilled4, kFilled4, true},
    ParseCase{"short_last_group_keeps_earlier", "base64:AQIDBA", kFilled4, {0x01, 0x02, 0x03, 0xDD}, false},
    ParseCase{"bad_character", "base64:AQ*D", kFilled4, kFilled4, false},
    ParseCase{"non_ascii_character", "base64:\xC3\xA9QI", kFilled4, kFilled4, false},
    ParseCase{"prefix_is_case_sensitive", "Base64:AQID", kFilled4, {0x00, 0x00, 0x00, 0x00}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One formatValue call and the text it must return.
struct FormatCase {
    const char* name;
    Bytes value; // its size is the width
    std::string text;
};

class FceuxFormatValue : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FceuxFormatValue, WritesTheFileForm)
{
    const FormatCase& c = GetParam();
    // The width passed is the byte count of the case's value.
    EXPECT_EQ(FceuxConfig::formatValue(c.value.data(), static_cast<int>(c.value.size())), c.text);
}

// Copies the double's bytes as the platform stores them, for the width-8 case.
Bytes doubleBytes(double number)
{
    Bytes bytes(sizeof number);
    std::memcpy(bytes.data(), &number, sizeof number);
    return bytes;
}

// 0xFF is 255 in one byte, but FF FF FF FF is -1 in four. Widths 3, 5 and 7 show base64 with no
// padding, one '=' and two '=' respectively. The 8-byte double is also written as base64.
INSTANTIATE_TEST_SUITE_P(Cases, FceuxFormatValue, ::testing::Values(
    FormatCase{"byte_is_unsigned", {0xFF}, "255"},
    FormatCase{"word_is_unsigned", {0xFF, 0xFF}, "65535"},
    FormatCase{"int_is_signed", {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
    FormatCase{"int_positive", {0x44, 0xAC, 0x00, 0x00}, "44100"},
    FormatCase{"three_bytes", {0x01, 0x02, 0x03}, "base64:AQID"},
    FormatCase{"two_left_over", {0x01, 0x02, 0x03, 0x04, 0x05}, "base64:AQIDBAU="},
    FormatCase{"one_left_over", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, "base64:AQIDBAUGBw=="},
    FormatCase{"whole_alphabet_tail", {0xFB, 0xEF, 0xFF}, "base64:++//"},
    FormatCase{"double", doubleBytes(4.0), "base64:AAAAAAAAEEA="}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
