#pragma once

// The strict readers behind every apifox record.
//
// Text members accept JSON strings only, bounded as ServiceText.h says (a long
// text cut, a long address refused), int64 members any JSON number (an
// unsigned one must fit, a floating-point one is truncated toward zero and
// must fit too), number members any JSON number, bool members true and false
// only. A list must be an array whose elements all read; it replaces the
// member as a whole. Entries past kMaxListEntries (ListBound.h) are left
// unread. An optional member that is absent or null is left empty;
// any other value must read like a required member.
//
// Every mismatch throws nlohmann::json::exception and nothing else:
//   out_of_range 403  a required key is missing
//   type_error 304    a required member is read from a value that is not an object
//   type_error 302    a value of the wrong JSON type, null included
//   out_of_range 406  a number that does not fit the member's type
// The first failure ends the reading; members read before it keep their new
// values, so a record whose reading threw is not to be used.

#include "utils/web/apifox/ListBound.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace apifox {

void readValue(const nlohmann::json& value, std::string& out);
void readValue(const nlohmann::json& value, int64_t& out);
void readValue(const nlohmann::json& value, double& out);
void readValue(const nlohmann::json& value, bool& out);

// A record of namespace apifox, or any type with its own from_json.
template <typename Record>
void readValue(const nlohmann::json& value, Record& out)
{
    from_json(value, out);
}

// Throws type_error 302 naming the expected type and the type found.
[[noreturn]] void throwWrongType(const nlohmann::json& value, const char* expected);

// A list of at most `room` entries (see entriesToRead).
template <typename T>
void readList(const nlohmann::json& value, std::vector<T>& out, std::size_t room)
{
    if (!value.is_array()) {
        throwWrongType(value, "array");
    }
    const std::size_t count = entriesToRead(value.size(), room);
    std::vector<T> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        readValue(value[i], items.emplace_back());
    }
    out = std::move(items);
}

template <typename T>
void readValue(const nlohmann::json& value, std::vector<T>& out)
{
    readList(value, out, kMaxListEntries);
}

// The value of an optional member: empty when `object` is not an object, has
// no such key or holds null there.
template <typename T>
std::optional<T> readOptional(const nlohmann::json& object, const char* key)
{
    if (!object.is_object()) {
        return std::nullopt;
    }
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    T value{};
    readValue(*found, value);
    return value;
}

// Reads one member of a record; the member's type tells whether it is required.
template <typename T>
void readMember(const nlohmann::json& object, const char* key, T& member)
{
    readValue(object.at(key), member);
}

template <typename T>
void readMember(const nlohmann::json& object, const char* key, std::optional<T>& member)
{
    member = readOptional<T>(object, key);
}

} // namespace apifox
