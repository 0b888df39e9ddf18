/*
 * Writes string lists as compact JSON array text and reads them back through readStoredList, so a
 * stored list is bounded and checked before any of its entries is built.
 */
#include "db/storage/ValueTraits.h"

#include "db/storage/StoredJson.h"

#include <nlohmann/json.hpp>

namespace db::storage {

SqlValue ValueTraits<std::vector<std::string>>::toSql(const std::vector<std::string>& value)
{
    return nlohmann::json(value).dump();
}

std::vector<std::string> ValueTraits<std::vector<std::string>>::read(const Statement& stmt, int column)
{
    if (stmt.isNull(column))
        return {};
    return readStoredList(stmt.columnText(column));
}

} // namespace db::storage
