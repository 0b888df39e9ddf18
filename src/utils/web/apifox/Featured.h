#pragma once

#include "utils/web/apifox/Game.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apifox {

// An advertisement entry of the home page's advertisement lists.
struct FeaturedAd {
    std::optional<std::string> action;
    std::optional<std::string> ad_id;
    std::optional<std::string> attach_id;
    std::optional<std::string> desc;
    std::optional<std::string> device;
    std::optional<std::string> group_id;
    std::optional<std::string> icon;
    std::optional<std::string> id;
    std::optional<std::string> needlogin;
    std::optional<std::string> order_num;
    std::optional<std::string> target;
    std::optional<std::string> title;
    std::optional<std::string> version;
};

// A special-topic entry.
struct Special {
    std::optional<std::string> banner;
    int64_t commentcount = 0;
    std::optional<std::string> count;
    std::optional<std::string> desc;
    std::optional<std::string> icon;
    std::optional<std::string> id;
    std::optional<std::string> name;
};

// The home page's data. Every member is optional: a value that is not an
// object, null included, reads as a record with every member empty.
struct Featured {
    std::optional<std::vector<FeaturedAd>> ads_index_gamedetail;
    std::optional<std::vector<FeaturedAd>> ads_index_left;
    std::optional<std::vector<Game>> game_list_action;
    std::optional<std::vector<Game>> game_list_fight;
    std::optional<std::vector<Game>> game_list_hot;
    std::optional<std::vector<Game>> game_list_new;
    std::optional<std::vector<Game>> game_list_racing;
    std::optional<std::vector<Game>> game_list_recommend;
    std::optional<std::vector<Game>> game_list_shoot;
    std::optional<std::vector<Game>> game_list_totalhot;
    std::optional<Game> game_top;
    std::optional<std::vector<Special>> special_list;
};

void from_json(const nlohmann::json& j, FeaturedAd& ad);
void from_json(const nlohmann::json& j, Special& special);
void from_json(const nlohmann::json& j, Featured& featured);

} // namespace apifox
