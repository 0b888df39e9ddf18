// Numbers the service writes as decimal text, read without throwing.

#include "ui/gameitem/DecimalText.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// readCount clamps: text above the 64-bit maximum gives that maximum, and negatives give 0. Empty
// text, text with letters and a leading '+' also give 0. 2147483648 checks values past the 32-bit
// range.
TEST(ServiceCount, IsKeptWithinZeroAndTheLargest64BitNumber)
{
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    struct Case {
        const char* text;
        int64_t count;
    };
    const Case cases[] = {
        {"0", 0},
        {"220", 220},
        {"2147483648", 2147483648LL},
        {"9223372036854775807", kLargest},
        {"99999999999999999999", kLargest},
        {"-40", 0},
        {"-99999999999999999999", 0},
        {"", 0},
        {"many", 0},
        {"12 games", 0},
        {"+5", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readCount(c.text), c.count) << '"' << c.text << '"';
}

} // namespace
