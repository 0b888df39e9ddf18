#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apifox {

// One catalogue game.
struct Game {
    std::optional<std::vector<std::string>> allscreens;
    std::optional<std::string> app_alias_name;
    std::optional<std::string> bad;
    std::optional<std::string> carfreestr;
    std::optional<std::string> categoryid;
    std::string categoryshortname;
    std::optional<std::string> description;
    std::optional<std::string> directx;
    std::optional<std::string> dotnet;
    std::optional<std::string> download_price;
    std::optional<std::string> downloads;
    std::optional<std::string> emucore;
    std::string emulatorid;  // decimal text of the platform number
    std::string emulatorshortname;
    std::optional<std::string> fbnname;
    std::optional<std::string> fee;
    std::optional<std::string> fid;
    std::optional<std::string> filename;
    std::optional<std::string> filesize;
    std::string gameid;  // decimal text of the game id
    std::string gamename;
    std::optional<std::string> good;
    std::string icon;
    std::optional<std::string> is_comment;
    std::optional<std::string> is_control;
    std::optional<std::string> is_copyright;
    std::optional<std::string> is_download;
    std::optional<std::string> is_fight;
    std::optional<std::string> is_handle;
    std::optional<std::string> is_ol;
    std::optional<std::string> is_pk;
    std::optional<std::string> is_pthrough;
    std::optional<std::string> is_try;
    std::optional<std::string> isrootdir;
    std::optional<std::string> language;  // language names separated by "|"
    std::optional<std::string> max;
    std::optional<std::string> min;
    int64_t needsize = 0;
    std::optional<std::string> orgname;
    std::optional<std::string> package_name;
    std::optional<std::string> pcver;
    std::optional<std::string> playurl;
    std::optional<std::string> rating;
    std::optional<std::string> req_device_version;
    std::optional<std::string> req_system_version;
    std::optional<std::string> share_reason;
    std::string size;  // megabytes
    std::optional<std::string> start_sell_time;
    std::optional<std::string> storeurl;
    std::optional<std::string> topicon;
    std::optional<std::string> tv_icon;
    std::optional<std::string> uid;
    std::optional<std::string> updatedtime;
    std::optional<std::string> username;
    std::optional<std::string> vcver;
    std::optional<std::string> version;
    std::optional<std::string> versioncode;
    std::optional<std::string> video_thumbnail;
    std::optional<std::string> video_url;
    std::optional<std::string> vr;
    // The interface language the record was fetched in: set by the game
    // information request, 0 for a game from any other answer. Not in the JSON.
    int lang = 0;
};

// One choice of a search filter: id is the value sent back with a search,
// name the shown text, count the number of games.
struct Group {
    std::string count;
    std::string id;
    std::string name;
};

// One page of the catalogue with the filter groups.
struct GameList {
    std::vector<Group> categorygroup;
    std::optional<std::string> count;  // number of matching games, decimal text
    std::vector<Group> emulatorgroup;
    std::vector<Game> gamelist;
    std::vector<Group> languagegroup;
    std::string msg;
    int64_t status = 0;
};

// The readers leave lang as it was.
void from_json(const nlohmann::json& j, Game& game);
void from_json(const nlohmann::json& j, Group& group);
void from_json(const nlohmann::json& j, GameList& list);

} // namespace apifox
