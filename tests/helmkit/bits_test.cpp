/*
 * Checks that bitOr combines two non-negative masks, and that it throws invalid_argument naming
 * the first negative argument, checking left before right.
 */
#include "helmkit/bits.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(BitOr, CombinesMasks)
{
    EXPECT_EQ(helmkit::bitOr(1, 2), 3);
    EXPECT_EQ(helmkit::bitOr(0, 0), 0);
    EXPECT_EQ(helmkit::bitOr(5, 4), 5);
}

struct NegativeCase {
    int a;
    int b;
    const char* message;
};

class BitOrRejects : public ::testing::TestWithParam<NegativeCase> {};

TEST_P(BitOrRejects, TheFirstNegativeArgument)
{
    // The message is compared whole, so both its wording and the argument it names are fixed by
    // the cases.
    try {
        helmkit::bitOr(GetParam().a, GetParam().b);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BitOrRejects, ::testing::Values(
    NegativeCase{-1, -2, "-1 必须大于等于0"},
    NegativeCase{0, -2, "-2 必须大于等于0"},
    NegativeCase{-7, 3, "-7 必须大于等于0"}));

} // namespace
