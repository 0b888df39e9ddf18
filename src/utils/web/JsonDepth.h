#pragma once

#include <nlohmann/json.hpp>

// How deeply arrays and objects nest. Copying, masking, dumping and reading a
// value take a level of the stack for each level of nesting, so an answer nested
// deeper than any record of the service is refused while it is parsed, before
// anything walks it (AnswerJson.h).
namespace jsondepth {

// Far beyond the few levels of the service's records.
constexpr int kMaxAnswerDepth = 48;

// True when the value in memory opens more than `limit` arrays or objects inside
// each other; walked without recursion.
bool valueNestsDeeperThan(const nlohmann::json& value, int limit);

} // namespace jsondepth
