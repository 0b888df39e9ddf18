#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

// One entry of the in-memory cache index.
struct CacheInfo {
    std::string filename;
    // The answer's "Last-Modified" header, or the download time in unix seconds.
    std::string lastModifiedTime;
    std::uint64_t size = 0;
};

// Cache entries by cache file name.
using CacheIndex = std::unordered_map<std::wstring, CacheInfo>;

namespace pixmill {

// Reads the text of "CacheInfo.json": an array of [key, record] pairs, the key the
// file name as an array of UTF-16 code units, the record an object with "filename",
// "lastModifiedTime" and "size" (a float size is truncated). The first of two equal
// keys wins. Nothing when the text is not of that form.
std::optional<CacheIndex> parseCacheIndex(const std::string& json);

} // namespace pixmill
