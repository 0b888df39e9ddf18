/*
 * Checks how the apifox readers turn JSON values into C++ values. Signed 64-bit reads accept any
 * JSON number that fits and truncate fractions. Numbers out of range, and any non-number, are
 * refused. Lists are replaced only when every element reads, and reading stops at kMaxListEntries
 * with one warning logged. readOptional gives empty for an absent key, a null value or a
 * non-object document, but throws on a present value of the wrong type.
 */
#include "utils/web/apifox/Readers.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using apifox::readValue;

// One row of the table: an empty expected means readValue must throw.
struct Int64Case {
    const char* name;
    json value;
    std::optional<int64_t> expected;  // empty: refused
};

class ApifoxInt64Reading : public ::testing::TestWithParam<Int64Case> {};

TEST_P(ApifoxInt64Reading, AcceptsNumbersThatFit)
{
    const auto& c = GetParam();
    // Starting at -1 lets a refused case prove that the output was left untouched.
    int64_t out = -1;
    if (c.expected) {
        readValue(c.value, out);
        EXPECT_EQ(out, *c.expected);
    } else {
        EXPECT_THROW(readValue(c.value, out), json::exception);
        EXPECT_EQ(out, -1);
    }
}

constexpr int64_t int64Max = std::numeric_limits<int64_t>::max();
constexpr int64_t int64Min = std::numeric_limits<int64_t>::min();

// The limits checked: int64Max as unsigned still fits, but int64Max + 1 does not. The double
// 9223372036854775808.0 lies just past int64Max, while -9223372036854775808.0 equals int64Min
// exactly. 12.9 becomes 12 and -12.9 becomes -12, truncated toward zero. A string of digits, a
// boolean, null or an array is refused.
INSTANTIATE_TEST_SUITE_P(Cases, ApifoxInt64Reading, ::testing::Values(
    Int64Case{"integer", json(-7), -7},
    Int64Case{"unsigned", json(42u), 42},
    Int64Case{"largest_unsigned_that_fits", json(static_cast<uint64_t>(int64Max)), int64Max},
    Int64Case{"smallest_integer", json(int64Min), int64Min},
    Int64Case{"float_truncated", json(12.9), 12},
    Int64Case{"negative_float_truncated_toward_zero", json(-12.9), -12},
    Int64Case{"float_at_lower_limit", json(-9223372036854775808.0), int64Min},
    Int64Case{"unsigned_too_large", json(static_cast<uint64_t>(int64Max) + 1), std::nullopt},
    Int64Case{"float_too_large", json(9223372036854775808.0), std::nullopt},
    Int64Case{"float_too_small", json(-1e19), std::nullopt},
    Int64Case{"digits_in_a_string", json("12"), std::nullopt},
    Int64Case{"boolean", json(true), std::nullopt},
    Int64Case{"null", json(), std::nullopt},
    Int64Case{"array", json::array({1}), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApifoxReaders, NumberAcceptsEveryJsonNumberAndNothingElse)
{
    double out = 0;
    readValue(json(3), out);
    EXPECT_EQ(out, 3.0);
    readValue(json(3.5), out);
    EXPECT_EQ(out, 3.5);
    // The largest uint64 becomes a double, and the literal on the right rounds to that same
    // double, so the two compare equal.
    readValue(json(18446744073709551615u), out);
    EXPECT_EQ(out, 18446744073709551615.0);
    EXPECT_THROW(readValue(json("3.5"), out), json::type_error);
    EXPECT_THROW(readValue(json(false), out), json::type_error);
}

TEST(ApifoxReaders, BoolAcceptsOnlyTrueAndFalse)
{
    bool out = false;
    readValue(json(true), out);
    EXPECT_TRUE(out);
    EXPECT_THROW(readValue(json(0), out), json::type_error);
    EXPECT_THROW(readValue(json("true"), out), json::type_error);
}

TEST(ApifoxReaders, ListReplacesTheListOnlyWhenEveryElementReads)
{
    std::vector<std::string> list{"old"};
    readValue(json::array({"b", "a"}), list);
    EXPECT_EQ(list, (std::vector<std::string>{"b", "a"}));

    readValue(json::array(), list);
    EXPECT_TRUE(list.empty());

    list = {"old"};
    // The second element fails, yet the list below still holds "old", so the list is replaced only
    // after every element has read.
    EXPECT_THROW(readValue(json::array({"a", 1}), list), json::type_error);
    // An object keyed "0" is not an array and is refused, even though its key looks like an index.
    EXPECT_THROW(readValue(json::object({{"0", "a"}}), list), json::type_error);
    EXPECT_EQ(list, (std::vector<std::string>{"old"}));
}

// A list far longer than any catalogue's is read up to the bound; entries past it are
// not read at all (so they cannot fail the answer) and the cut is logged once.
TEST(ApifoxReaders, ListIsCutAtTheBoundAndTheCutLogged)
{
    constexpr std::size_t bound = apifox::kMaxListEntries;
    struct Case {
        const char* name;
        json list;
        std::size_t read;
        bool logged;
    };
    // overBound holds bound integers followed by one string. That string would throw if it were
    // read, so a passing case proves that entries past the bound are skipped.
    json overBound(json::array());
    for (std::size_t i = 0; i < bound; ++i)
        overBound.push_back(static_cast<int64_t>(i));
    json atBound = overBound;
    overBound.push_back("past the bound, and unreadable");
    json huge = json::array();
    for (std::size_t i = 0; i < 100 * bound; ++i)
        huge.push_back(7);
    const Case cases[] = {
        {"at_the_bound", atBound, bound, false},
        {"one_past_the_bound", overBound, bound, true},
        {"a_hundred_times_the_bound", huge, bound, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern puts the level letter before the message, so a warning reads "W | ...".
        testsupport::LogCapture log("%L | %v");
        std::vector<int64_t> out;
        readValue(c.list, out);
        EXPECT_EQ(out.size(), c.read);
        EXPECT_EQ(out.front(), c.list.front().get<int64_t>());
        // For a list one past the bound, the single expected line names the list's full size and
        // the bound it was cut to; at the bound, nothing is logged.
        const std::string expected =
            c.logged ? "W | list of " + std::to_string(c.list.size()) + " entries from the service cut to "
                           + std::to_string(bound) + "\n"
                     : "";
        EXPECT_EQ(log.text(), expected);
    }
}

struct OptionalCase {
    const char* name;
    json object;
    std::optional<std::string> expected;
};

class ApifoxOptionalReading : public ::testing::TestWithParam<OptionalCase> {};

TEST_P(ApifoxOptionalReading, EmptyWhenAbsentOrNull)
{
    EXPECT_EQ(apifox::readOptional<std::string>(GetParam().object, "key"), GetParam().expected);
}

// An empty text is a present value and stays distinct from absent, while a non-object document
// gives empty instead of throwing.
INSTANTIATE_TEST_SUITE_P(Cases, ApifoxOptionalReading, ::testing::Values(
    OptionalCase{"present", json{{"key", "value"}}, "value"},
    OptionalCase{"empty_text_is_a_value", json{{"key", ""}}, ""},
    OptionalCase{"absent", json{{"other", "value"}}, std::nullopt},
    OptionalCase{"null", json{{"key", nullptr}}, std::nullopt},
    OptionalCase{"not_an_object", json::array({"key"}), std::nullopt},
    OptionalCase{"null_document", json(), std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApifoxReaders, OptionalPresentValueOfTheWrongTypeFails)
{
    // A key that is present with the wrong type throws instead of reading as empty.
    EXPECT_THROW(apifox::readOptional<std::string>(json{{"key", 5}}, "key"), json::type_error);
    EXPECT_THROW(apifox::readOptional<int64_t>(json{{"key", "5"}}, "key"), json::type_error);
    EXPECT_THROW(apifox::readOptional<std::vector<std::string>>(json{{"key", json::object()}}, "key"),
                 json::type_error);
}

} // namespace
