#pragma once

#include <charconv>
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
