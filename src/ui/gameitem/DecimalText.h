#pragma once

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

// A number written as plain decimal digits (as the service writes ids, ratings and
// counts, and as game folders are named), or nothing when the whole text is not one.
// Never throws.
template <typename T>
std::optional<T> readDecimal(std::string_view text)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || next != end)
        return std::nullopt;
    return value;
}

// A count as the service writes it (decimal text), kept within 0 and the largest
// 64-bit number: a larger number gives the largest, a negative one or a text that is
// no number gives 0. Never throws.
inline int64_t readCount(std::string_view text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (next != end || text.empty())
        return 0;
    if (error == std::errc::result_out_of_range)
        return text.front() == '-' ? 0 : std::numeric_limits<int64_t>::max();
    return error == std::errc() && value > 0 ? value : 0;
}
