#pragma once

#include <array>
#include <cstdint>

// One option of the FCEUX configuration file and the process-wide value it is
// read into and written from.
//
// A descriptor with a key names an option. A descriptor without a key but with
// a value names a nested table (value points at its first descriptor), which
// is walked in its place. A descriptor with neither ends a table.
struct FceuxOption {
    // The key exactly as it stands in the file; some keys carry double quotes.
    const char* key;
    // The option's value. For a text option: the address of a char pointer that
    // is null (no text) or a heap copy of the text.
    void* value;
    // Size of the value in bytes; 0 marks a text option.
    int width;
};

// The 302 options FCEUX keeps in its configuration file. Their values start at
// FCEUX's defaults and are never reset: an option absent from a file keeps
// what an earlier load in this process left in it. Guard every access with
// FceuxConfig::optionMutex().
extern const FceuxOption* const fceuxOptionTable;

// GamePadConfig: four pads of ten binding records of 84 bytes each.
inline constexpr int kFceuxPadCount = 4;
inline constexpr int kFceuxRecordsPerPad = 10;
inline constexpr int kFceuxBindingRecordSize = 84;
inline constexpr int kFceuxPadSize = kFceuxRecordsPerPad * kFceuxBindingRecordSize;

// The process-wide value of GamePadConfig, one of the options of the table.
extern std::array<std::uint8_t, kFceuxPadCount * kFceuxPadSize> fceuxGamePadConfig;
