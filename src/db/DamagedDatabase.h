#pragma once

#include <string>
#include <system_error>

// A library file that SQLite cannot read as a database is kept, never deleted:
// it is renamed beside itself so that a fresh library can take its place.
namespace db {

// True for the errors of a file that is not a database or whose structure is
// damaged; false for every other failure (locked, no space, no permission ...).
bool isDamagedDatabase(const std::system_error& error);

// Renames dbPath to "<dbPath>.damaged-<yyyyMMdd-HHmmss>" (a number added when that
// name is taken), together with its journal files. The new path, or empty when the
// file could not be moved.
std::wstring moveDamagedDatabaseAside(const std::wstring& dbPath);

} // namespace db
