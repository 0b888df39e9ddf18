#pragma once

#include "FceuxOptions.h"
#include "Guid.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

// One load-and-save cycle of an FCEUX configuration file.
//
// The file is lines of "key value"; keys and values are bytes, kept without any
// character-set conversion. load() reads every line and parses the lines that
// name an option of the table into the process-wide option values; save()
// writes every line read that names no option unchanged, plus every option of
// the table from its current value, one line per key in byte order.
//
// A launch that changes the pads holds optionMutex() from its load() through
// its save(), so that two launches cannot interleave their cycles; load(),
// setPadGuid() and save() also take it themselves (it is recursive).
class FceuxConfig {
public:
    FceuxConfig() = default;

    // Replaces the entries by the file's lines (after "!version" = "1") and
    // parses the entries that name an option. An unreadable or missing file
    // leaves only "!version" and changes no value. A value that cannot be
    // parsed leaves its option as it was and logs a warning.
    void load(const std::wstring& path, const FceuxOption* table);

    // Writes the entries with every option's current value through a temporary
    // file that replaces the file at path only when completely written; on
    // failure the old file stays as it was and a warning is logged.
    void save(const std::wstring& path, const FceuxOption* table);

    // Puts the device's instance GUID into all ten binding records of the pad
    // (0 to 3) in the process-wide GamePadConfig; other pads change nothing.
    static void setPadGuid(const GUID& guid, int pad);

    // The value codec. Width 1, 2 and 4 format as decimal numbers (width 4 as
    // a signed 32-bit number), any other width as "base64:" and the Base64 of
    // the value's bytes. parseValue() reads "base64:..." and "0x..." for any
    // width and decimal numbers for widths 1, 2 and 4; on false the value
    // keeps the bytes decoded so far.
    static std::string formatValue(const void* value, int width);
    static bool parseValue(const std::string& text, void* value, int width);

    // The lock over the process-wide option values.
    static std::recursive_mutex& optionMutex();

private:
    void readLines(std::string_view text);
    void readLine(std::string_view line);
    void applyTable(const FceuxOption* table);
    void collectTable(const FceuxOption* table);
    std::string formatLines() const;

    // Key to value; std::string compares bytes as unsigned values, so a key
    // that is a prefix of another sorts first.
    std::map<std::string, std::string> entries_;
};
