/*
 * Maps an exception to a StorageFailure. Only a std::system_error in the SQLite category is
 * classified by its result code; any other exception gives None.
 */
#include "db/StorageFailure.h"

#include "db/storage/SqliteError.h"

#include <sqlite3.h>

#include <system_error>

namespace db {

StorageFailure storageFailureOf(const std::exception& error)
{
    const auto* failure = dynamic_cast<const std::system_error*>(&error);
    if (!failure || failure->code().category() != storage::sqliteCategory())
        return StorageFailure::None;
    // Extended result codes carry the primary code in their low byte, so a detailed corruption
    // code masks down to SQLITE_CORRUPT.
    switch (failure->code().value() & 0xff) {
    case SQLITE_READONLY:
        return StorageFailure::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StorageFailure::Busy;
    case SQLITE_FULL:
        return StorageFailure::Full;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return StorageFailure::Damaged;
    default:
        return StorageFailure::Other;
    }
}

} // namespace db
