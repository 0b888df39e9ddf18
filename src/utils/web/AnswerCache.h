#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

// The 12-hour answer cache: for a key K, in the cache folder, the file named by the
// lower-case SHA-256 hex of K holds the answer body byte for byte, and the same name
// plus ".json" holds the stamp {"ct": <unix seconds when written>}. No lock: a
// half-written entry reads as a miss and the next accepted answer rewrites it.
// Without a folder (an empty dir) nothing is read or written.
namespace answercache {

constexpr std::int64_t kLifetimeSeconds = 43200;

// The body file's name for the key (64 hex characters).
std::string fileName(const std::string& key);

// True and `out` filled when the key has an entry whose stamp holds a non-negative
// integer (or floating-point) `ct` no more than 43199 s before now and not after
// now, and whose body is no larger than an answer may be (AnswerReading.h) and parses
// as JSON. Anything else is a miss and leaves `out`.
bool read(const std::wstring& dir, const std::string& key, nlohmann::json& out);

// Writes the body file, then the stamp; a file that cannot be written is passed
// over silently.
void write(const std::wstring& dir, const std::string& key, const std::string& body);

} // namespace answercache
