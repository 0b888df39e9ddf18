#pragma once

#include <string_view>
#include <system_error>

struct sqlite3;

namespace db::storage {

// Error category whose codes are SQLite's (extended) result codes.
const std::error_category& sqliteCategory();

// Throws std::system_error with the result code and the connection's message.
[[noreturn]] void throwSqliteError(sqlite3* db, int resultCode, std::string_view context);

// Throws std::system_error with SQLITE_READONLY, as SQLite fails a write of a file
// that can only be read.
[[noreturn]] void throwReadOnly(std::string_view context);

} // namespace db::storage
