/*
 * Reads the home page's answer: advertisement entries, special topics, and the page record that
 * gathers them with lists of games. Each from_json calls readMember once per member, the JSON name
 * matching the struct member's. Game lists and game_top go through Game's reader from Game.h; the
 * advertisement and topic lists go through the two readers above.
 */
#include "utils/web/apifox/Featured.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

void from_json(const nlohmann::json& j, FeaturedAd& ad)
{
    readMember(j, "action", ad.action);
    readMember(j, "ad_id", ad.ad_id);
    readMember(j, "attach_id", ad.attach_id);
    readMember(j, "desc", ad.desc);
    readMember(j, "device", ad.device);
    readMember(j, "group_id", ad.group_id);
    readMember(j, "icon", ad.icon);
    readMember(j, "id", ad.id);
    readMember(j, "needlogin", ad.needlogin);
    readMember(j, "order_num", ad.order_num);
    readMember(j, "target", ad.target);
    readMember(j, "title", ad.title);
    readMember(j, "version", ad.version);
}

void from_json(const nlohmann::json& j, Special& special)
{
    readMember(j, "banner", special.banner);
    // commentcount is Special's only member that is not optional text; it is read as a 64-bit
    // number.
    readMember(j, "commentcount", special.commentcount);
    readMember(j, "count", special.count);
    readMember(j, "desc", special.desc);
    readMember(j, "icon", special.icon);
    readMember(j, "id", special.id);
    readMember(j, "name", special.name);
}

void from_json(const nlohmann::json& j, Featured& featured)
{
    // The two ads_ lists hold FeaturedAd entries and the game_list_ members hold Game entries.
    // game_top is a single Game, and special_list holds Special entries.
    readMember(j, "ads_index_gamedetail", featured.ads_index_gamedetail);
    readMember(j, "ads_index_left", featured.ads_index_left);
    readMember(j, "game_list_action", featured.game_list_action);
    readMember(j, "game_list_fight", featured.game_list_fight);
    readMember(j, "game_list_hot", featured.game_list_hot);
    readMember(j, "game_list_new", featured.game_list_new);
    readMember(j, "game_list_racing", featured.game_list_racing);
    readMember(j, "game_list_recommend", featured.game_list_recommend);
    readMember(j, "game_list_shoot", featured.game_list_shoot);
    readMember(j, "game_list_totalhot", featured.game_list_totalhot);
    readMember(j, "game_top", featured.game_top);
    readMember(j, "special_list", featured.special_list);
}

} // namespace apifox
