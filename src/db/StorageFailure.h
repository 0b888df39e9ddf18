#pragma once

#include <exception>

// What a failed storage operation says about the library file, so that the user can
// be told the cause in words instead of a generic failure.
namespace db {

enum class StorageFailure {
    None,     // no error of the database file (a list column's JSON, a text conversion ...)
    ReadOnly, // the file or its file system is write-protected
    Busy,     // another process holds the file locked
    Full,     // no space left on the disk
    Damaged,  // not a database, or its structure is broken
    Other,    // any other SQLite failure (cannot open, I/O error ...)
};

StorageFailure storageFailureOf(const std::exception& error);

} // namespace db
