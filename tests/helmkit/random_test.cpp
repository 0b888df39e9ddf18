/*
 * Checks the random helpers against their contracts. randomInt keeps to inclusive bounds and
 * reaches both of them. The string functions draw only from the given alphabet at the asked
 * length, give empty text for a zero or negative length or an empty alphabet, and are not seeded
 * the same on each call.
 */
#include "helmkit/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(RandomInt, StaysWithinBothBoundsAndReachesThem)
{
    EXPECT_EQ(helmkit::randomInt(5, 5), 5);
    EXPECT_EQ(helmkit::randomInt(-3, -3), -3);

    std::set<int> seen;
    for (int i = 0; i < 400; ++i) {
        const int value = helmkit::randomInt(-1, 2);
        ASSERT_GE(value, -1);
        ASSERT_LE(value, 2);
        seen.insert(value);
    }
    // With four values and 400 draws, a value is missed by chance with a probability near 4 ×
    // 0.75^400, so a missing value means a bound is left out.
    EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 2}));
}

TEST(RandomString, DrawsFromTheAlphabetOnly)
{
    const std::string alnum = helmkit::randomAlnumString(64);
    ASSERT_EQ(alnum.size(), 64u);
    EXPECT_EQ(alnum.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos) << alnum;

    EXPECT_EQ(helmkit::randomString("xy", 200).find_first_not_of("xy"), std::string::npos);
    EXPECT_EQ(helmkit::randomString("q", 3), "qqq");
}

TEST(RandomString, EmptyForNoLengthOrNoAlphabet)
{
    EXPECT_EQ(helmkit::randomAlnumString(0), "");
    EXPECT_EQ(helmkit::randomAlnumString(-4), "");
    EXPECT_EQ(helmkit::randomString("", 8), "");
}

TEST(RandomString, EveryCallIsSeededAfresh)
{
    // 36^24 possibilities: equal results mean a fixed or shared seed.
    EXPECT_NE(helmkit::randomAlnumString(24), helmkit::randomAlnumString(24));
}

} // namespace
