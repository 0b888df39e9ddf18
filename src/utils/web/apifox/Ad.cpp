/*
 * Reads and writes the home-page carousel records. Each from_json fills the struct members through
 * readMember under their JSON names, the list reading its entries with the entry reader. to_json
 * writes an entry back, with absent optionals written as null.
 */
#include "utils/web/apifox/Ad.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

namespace {

template <typename T>
nlohmann::json valueOrNull(const std::optional<T>& value)
{
    // Null for an empty optional, else the value converted.
    return value ? nlohmann::json(*value) : nlohmann::json();
}

} // namespace

void from_json(const nlohmann::json& j, AdEntry& entry)
{
    readMember(j, "game_id", entry.game_id);
    readMember(j, "img_url", entry.img_url);
    readMember(j, "turn_type", entry.turn_type);
    readMember(j, "turn_url", entry.turn_url);
}

void from_json(const nlohmann::json& j, AdList& list)
{
    readMember(j, "code", list.code);
    readMember(j, "data", list.data);
}

void to_json(nlohmann::json& j, const AdEntry& entry)
{
    // nlohmann::json keeps object keys sorted, which is the order listed above.
    j = nlohmann::json{
        {"game_id", valueOrNull(entry.game_id)},
        {"img_url", entry.img_url},
        {"turn_type", entry.turn_type},
        {"turn_url", valueOrNull(entry.turn_url)},
    };
}

} // namespace apifox
