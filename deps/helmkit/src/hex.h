#pragma once

#include <cstddef>
#include <string>

namespace helmkit {

// The bytes as lower-case hexadecimal, two characters per byte in order.
inline std::string toHex(const unsigned char* bytes, std::size_t size)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

} // namespace helmkit
