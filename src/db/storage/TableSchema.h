#pragma once

#include "db/storage/SqlValue.h"

#include <optional>
#include <string>
#include <vector>

namespace db::storage {

// The declared layout of one table, as schema synchronisation needs it.
// Every declared column is NOT NULL.
struct ColumnSchema {
    std::string name;
    SqlType type;
    bool primaryKey = false;
    std::optional<std::string> defaultValue; // SQL literal
};

// A declared column that a table of the file lacks, read as this SQL literal.
struct FilledColumn {
    std::string name;
    std::string literal;
};

struct TableSchema {
    std::string name;
    std::vector<ColumnSchema> columns;
};

} // namespace db::storage
