#pragma once

#include "db/storage/Connection.h"
#include "db/storage/TableSchema.h"

#include <vector>

namespace db::storage {

// Brings one table of the file up to its declared layout without losing a row:
// - a missing table is created;
// - a missing column is added NOT NULL with its declared default, else the
//   default of its type (0, '' or '[]');
// - columns the declaration does not know are kept;
// - when the table cannot take our writes as it stands (its primary key is not
//   the declared one, or a kept column is NOT NULL without a default), it is
//   rebuilt in the declared layout plus the kept columns, copying every row.
// Runs in one transaction; on failure nothing is changed and the error is thrown.
//
// A file that can only be read (an older library on a write-protected disk) is not
// changed: when its table lacks declared columns and nothing else, those columns
// are returned with the value reads are to give them (the value the column would
// have been added with), so that the library can be read as before. A table that
// needs any other change fails as the write would, with SQLITE_READONLY.
std::vector<FilledColumn> syncTable(Connection& connection, const TableSchema& table);

} // namespace db::storage
