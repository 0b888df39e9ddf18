#pragma once

#include <nlohmann/json.hpp>

#include <string>

// How an accepted answer (HTTP status 200, JSON body) reports its own success.
namespace envelope {

// The status envelope ({"status": n, "msg": text}) applies when the answer's Host
// header is an ending of the client-API base address (an empty header always is);
// otherwise the code envelope ({"code": n}).
bool usesStatusEnvelope(const std::string& hostHeader, const std::string& clientApiBase);

// The result the answer reports: the member `status` (status envelope) or `code`
// (code envelope) as an int, 1 when the answer is no object or lacks the member.
// Integers stand as they are, floating-point numbers are truncated toward zero,
// true and false count as 1 and 0; a number beyond int's range makes the answer
// unreadable (nlohmann::json::out_of_range). For a result other than 1 `text` receives the
// explanation: the answer's `msg` (status envelope only), bounded as ServiceText.h says;
// empty when the answer gives none (no `msg`, or a blank one, utils/BlankText.h), for the caller
// to word.
// Throws nlohmann::json::type_error when the member, or a `msg` that is needed,
// has another JSON type.
int result(const nlohmann::json& answer, bool statusEnvelope, std::string& text);

// The number a JSON value stands for, by the rule above; throws type_error for
// strings, arrays, objects and null, out_of_range beyond int's range.
int number(const nlohmann::json& value);

} // namespace envelope
