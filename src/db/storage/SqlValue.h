#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace db::storage {

// A value bound to a statement parameter: NULL, an integer or text.
using SqlValue = std::variant<std::monostate, int64_t, std::string>;

// Storage class of a column as declared in CREATE TABLE.
enum class SqlType { Integer, Text, Blob };

const char* sqlTypeName(SqlType type);

// The literal a NOT NULL column of this type is filled with when it is added to a
// table that already holds rows: 0, '' or '[]' (list columns are the BLOB ones).
const char* typeDefaultLiteral(SqlType type);

} // namespace db::storage
