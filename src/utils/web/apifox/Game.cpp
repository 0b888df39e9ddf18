/*
 * Reads catalogue answers: single games, filter choices, and a page of the catalogue holding both.
 * Each from_json calls readMember once per struct member under the same JSON name. GameList's
 * lists are read through the Game and Group readers in this file. Game::lang has no reader call,
 * so a record keeps the value it had before reading.
 */
#include "utils/web/apifox/Game.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

void from_json(const nlohmann::json& j, Game& game)
{
    // The calls follow the alphabetical order of the JSON names, which is also the declaration
    // order in Game.h. A member added to one list can be matched in the other line by line.
    readMember(j, "allscreens", game.allscreens);
    readMember(j, "app_alias_name", game.app_alias_name);
    readMember(j, "bad", game.bad);
    readMember(j, "carfreestr", game.carfreestr);
    readMember(j, "categoryid", game.categoryid);
    readMember(j, "categoryshortname", game.categoryshortname);
    readMember(j, "description", game.description);
    readMember(j, "directx", game.directx);
    readMember(j, "dotnet", game.dotnet);
    readMember(j, "download_price", game.download_price);
    readMember(j, "downloads", game.downloads);
    readMember(j, "emucore", game.emucore);
    readMember(j, "emulatorid", game.emulatorid);
    readMember(j, "emulatorshortname", game.emulatorshortname);
    readMember(j, "fbnname", game.fbnname);
    readMember(j, "fee", game.fee);
    readMember(j, "fid", game.fid);
    readMember(j, "filename", game.filename);
    readMember(j, "filesize", game.filesize);
    // gameid and emulatorid are read as text, not numbers, into plain strings.
    readMember(j, "gameid", game.gameid);
    readMember(j, "gamename", game.gamename);
    readMember(j, "good", game.good);
    readMember(j, "icon", game.icon);
    readMember(j, "is_comment", game.is_comment);
    readMember(j, "is_control", game.is_control);
    readMember(j, "is_copyright", game.is_copyright);
    readMember(j, "is_download", game.is_download);
    readMember(j, "is_fight", game.is_fight);
    readMember(j, "is_handle", game.is_handle);
    readMember(j, "is_ol", game.is_ol);
    readMember(j, "is_pk", game.is_pk);
    readMember(j, "is_pthrough", game.is_pthrough);
    readMember(j, "is_try", game.is_try);
    readMember(j, "isrootdir", game.isrootdir);
    readMember(j, "language", game.language);
    readMember(j, "max", game.max);
    readMember(j, "min", game.min);
    // needsize is the only member of Game read as a number.
    readMember(j, "needsize", game.needsize);
    readMember(j, "orgname", game.orgname);
    readMember(j, "package_name", game.package_name);
    readMember(j, "pcver", game.pcver);
    readMember(j, "playurl", game.playurl);
    readMember(j, "rating", game.rating);
    readMember(j, "req_device_version", game.req_device_version);
    readMember(j, "req_system_version", game.req_system_version);
    readMember(j, "share_reason", game.share_reason);
    // size is megabytes as text, read into a plain string.
    readMember(j, "size", game.size);
    readMember(j, "start_sell_time", game.start_sell_time);
    readMember(j, "storeurl", game.storeurl);
    readMember(j, "topicon", game.topicon);
    readMember(j, "tv_icon", game.tv_icon);
    readMember(j, "uid", game.uid);
    readMember(j, "updatedtime", game.updatedtime);
    readMember(j, "username", game.username);
    readMember(j, "vcver", game.vcver);
    readMember(j, "version", game.version);
    readMember(j, "versioncode", game.versioncode);
    readMember(j, "video_thumbnail", game.video_thumbnail);
    readMember(j, "video_url", game.video_url);
    readMember(j, "vr", game.vr);
}

void from_json(const nlohmann::json& j, Group& group)
{
    // All three members of a filter choice are text, count included.
    readMember(j, "count", group.count);
    readMember(j, "id", group.id);
    readMember(j, "name", group.name);
}

void from_json(const nlohmann::json& j, GameList& list)
{
    // Of the page's members only count is optional. The three group lists and gamelist are vectors
    // read entry by entry through the readers above, and status is a 64-bit number.
    readMember(j, "categorygroup", list.categorygroup);
    readMember(j, "count", list.count);
    readMember(j, "emulatorgroup", list.emulatorgroup);
    readMember(j, "gamelist", list.gamelist);
    readMember(j, "languagegroup", list.languagegroup);
    readMember(j, "msg", list.msg);
    readMember(j, "status", list.status);
}

} // namespace apifox
