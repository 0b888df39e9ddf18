#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

// How an answer's text becomes a value, for every answer the client reads (from the
// network or from its cache). A 16 MiB answer of tiny values ("[0,0,0,...]") held
// eight million values, some 30 to 100 bytes of memory each, and took seconds to
// parse: so what an answer may hold is counted while it is parsed, and parsing stops
// at the first value past the bound, or at the first array or object nested deeper
// than any record of the service (jsondepth::kMaxAnswerDepth).
namespace answerjson {

// Values (each array, object, member name and plain value counts one) no answer of the
// service comes near. The largest the program reads whole is the home page's: eight
// game lists of up to apifox::kMaxListEntries games of some forty values each, about
// 330,000 values; the bound leaves three times that room for records with more
// members, and takes a few tens of MiB once parsed.
inline constexpr std::size_t kMaxAnswerValues = std::size_t(1) << 19;

// The value of the text. Throws nlohmann::json::exception for text that is no JSON,
// nests too deeply, or holds more than kMaxAnswerValues values. Any thread.
nlohmann::json parse(std::string_view text);

} // namespace answerjson
