/*
 * Maps each SqlType to its declared type name and its fill literal; a value outside the enum gets
 * an empty name or NULL.
 */
#include "db/storage/SqlValue.h"

namespace db::storage {

const char* sqlTypeName(SqlType type)
{
    switch (type) {
    case SqlType::Integer: return "INTEGER";
    case SqlType::Text: return "TEXT";
    case SqlType::Blob: return "BLOB";
    }
    return "";
}

const char* typeDefaultLiteral(SqlType type)
{
    switch (type) {
    case SqlType::Integer: return "0";
    case SqlType::Text: return "''";
    case SqlType::Blob: return "'[]'";
    }
    return "NULL";
}

} // namespace db::storage
