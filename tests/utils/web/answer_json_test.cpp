// What an answer's text costs to become a value.

#include "utils/web/AnswerJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>

namespace {

std::chrono::nanoseconds threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The least time of this thread that `times` parses of `text` took, of three tries.
std::chrono::nanoseconds parseTime(const std::string& text, int times)
{
    std::chrono::nanoseconds least = std::chrono::nanoseconds::max();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = threadTime();
        for (int i = 0; i < times; ++i)
            EXPECT_EQ(answerjson::parse(text).size(), 1u);
        least = std::min(least, threadTime() - start);
    }
    return least;
}

std::string listOfObjects(std::size_t count)
{
    std::string list = R"({"data":[)";
    for (std::size_t i = 0; i < count; ++i)
        list += i == 0 ? R"({"a":0})" : R"(,{"a":0})";
    return list + "]}";
}

// A list of many small objects costs its length, not its square: one list of 32,768
// objects takes about the time of eight lists of 4,096 (a parse that looks through
// the list at the end of each object in it takes eight times as long). Measured in
// this thread's own time, which a busy machine does not stretch.
TEST(AnswerJson, AListOfSmallObjectsCostsItsLengthNotItsSquare)
{
    const auto whole = parseTime(listOfObjects(32768), 1);
    const auto eighths = parseTime(listOfObjects(4096), 8);
    EXPECT_LT(whole, 3 * eighths) << "one list " << whole.count() / 1000 << " us, eight lists of an eighth "
                                  << eighths.count() / 1000 << " us";
}

} // namespace
