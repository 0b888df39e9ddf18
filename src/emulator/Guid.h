#pragma once

#include <cstdint>

// A 128-bit device or interface identifier in its Windows layout. Its memory
// order, as configuration files store it, is Data1 (4 bytes), Data2 and Data3
// (2 bytes each), each little-endian, then the eight bytes of Data4.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
