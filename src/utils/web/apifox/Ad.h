#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apifox {

// One carousel advertisement of the home page.
struct AdEntry {
    std::optional<int64_t> game_id;  // the game to show when turn_type is 1
    std::string img_url;             // picture of the slide
    int64_t turn_type = 0;           // 1 shows the game, 2 opens turn_url, else nothing
    std::optional<std::string> turn_url;
};

// The carousel advertisements in answer order.
struct AdList {
    int64_t code = 0;
    std::vector<AdEntry> data;
};

void from_json(const nlohmann::json& j, AdEntry& entry);
void from_json(const nlohmann::json& j, AdList& list);

// Writes exactly {"game_id", "img_url", "turn_type", "turn_url"}, in that
// order, with null for an empty optional; from_json reads the result back
// into the same entry.
void to_json(nlohmann::json& j, const AdEntry& entry);

} // namespace apifox
