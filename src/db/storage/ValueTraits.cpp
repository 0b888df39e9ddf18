#include "db/storage/ValueTraits.h"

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
    try {
        return nlohmann::json::parse(stmt.columnText(column)).get<std::vector<std::string>>();
    } catch (const nlohmann::json::exception& e) {
        throw UnreadableValue(e.what());
    }
}

} // namespace db::storage
