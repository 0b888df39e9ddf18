#pragma once

#include <nlohmann/json.hpp>

#include <string_view>

// How deeply arrays and objects nest. Copying, masking, dumping and reading a
// value take a level of the stack for each level of nesting, so an answer nested
// deeper than any record of the service is refused before anything walks it.
namespace jsondepth {

// Far beyond the few levels of the service's records.
constexpr int kMaxAnswerDepth = 48;

// True when the JSON text opens more than `limit` arrays or objects inside each
// other; brackets within strings do not count. One pass, no recursion, whatever
// the text holds (it need not be valid JSON).
bool textNestsDeeperThan(std::string_view text, int limit);

// The same for a value in memory, walked without recursion.
bool valueNestsDeeperThan(const nlohmann::json& value, int limit);

} // namespace jsondepth
