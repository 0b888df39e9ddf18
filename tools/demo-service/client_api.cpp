/*
 * Serves the client's JSON API: addClientApi registers two POST routes, one dispatching on the
 * model and action parameters to handlers that read the shared catalogue, the other answering
 * update checks with a fixed offered version. Each handler returns an object with status 1 on
 * success or a failure() object, which sendJson writes with the context's mode. Game lists pass
 * through topGames or matchesFilters, then sortGames, then gameArray, which calls gameJson for
 * each game in order. Registration is the only step that changes shared state, bumping
 * ctx.nextUid; single-file downloads read checksums from ctx.files.
 */
#include "client_api.h"

#include "catalogue_json.h"

#include <httplib.h>

#include <openssl/rand.h>

#include <algorithm>
#include <cctype>
#include <functional>

namespace demo {

namespace {

using Games = std::vector<const CatalogueGame*>;

// clientparams is "<version>| |<language>| | |pc1.0".
bool wantsEnglish(const httplib::Request& req)
{
    // A plain substring search over the whole parameter; a missing parameter reads as an empty
    // string, so such clients get the default names and descriptions.
    return req.get_param_value("clientparams").find("|en|") != std::string::npos;
}

long long numberParam(const httplib::Request& req, const char* name, long long fallback)
{
    // A missing parameter is an empty string, which makes stoll throw, so it falls back like an
    // out-of-range or non-numeric value.
    const std::string text = req.get_param_value(name);
    try {
        std::size_t used = 0;
        const long long value = std::stoll(text, &used);
        // Trailing characters reject the whole value, so "20abc" gives the fallback rather than
        // 20.
        return used == text.size() ? value : fallback;
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string lowerAscii(std::string text)
{
    // The unsigned char cast keeps bytes above 127, as in UTF-8 names, valid for tolower; in the
    // default C locale only ASCII letters change.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

nlohmann::json failure(long long status, const std::string& msg)
{
    return {{"status", status}, {"msg", msg}};
}

// The order of the service's lists: 0 recommended (rating), 1 newest, anything else most downloaded.
void sortGames(Games& games, const std::string& orderBy)
{
    // Each comparator puts the larger key first and breaks ties by the lower id, so the order is
    // fully fixed: two games with 500 downloads and ids 7 and 3 come out 3 then 7.
    std::function<bool(const CatalogueGame*, const CatalogueGame*)> before;
    // The keys are the strings recommend and new; any other value, including an empty one, sorts
    // by downloads. recommend ranks by rating, then downloads.
    if (orderBy == "recommend")
        before = [](auto a, auto b) { return std::tie(b->rating, b->downloads, a->id) < std::tie(a->rating, a->downloads, b->id); };
    else if (orderBy == "new")
        before = [](auto a, auto b) { return std::tie(b->updated, a->id) < std::tie(a->updated, b->id); };
    else
        before = [](auto a, auto b) { return std::tie(b->downloads, a->id) < std::tie(a->downloads, b->id); };
    std::stable_sort(games.begin(), games.end(), before);
}

Games topGames(const Catalogue& catalogue, const std::string& orderBy, std::size_t count,
               const std::function<bool(const CatalogueGame&)>& keep = nullptr)
{
    // A null keep takes every game; the cut to count happens after sorting, so the result is the
    // top of the filtered set, shorter if fewer games pass.
    Games games;
    for (const auto& g : catalogue.games) {
        if (!keep || keep(g))
            games.push_back(&g);
    }
    sortGames(games, orderBy);
    games.resize(std::min(count, games.size()));
    return games;
}

nlohmann::json gameArray(const Catalogue& catalogue, const Games& games, bool english)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto* g : games)
        list.push_back(gameJson(catalogue, *g, english));
    return list;
}

nlohmann::json featuredAd(int n, const CatalogueGame& game, const std::string& base)
{
    // n serves as ad id, id and order number alike; attach_id names the game while target is
    // always the service's index page.
    return {{"action", "gameinfo"},      {"ad_id", std::to_string(n)}, {"attach_id", std::to_string(game.id)},
            {"desc", game.description},  {"device", "pc"},             {"group_id", "1"},
            {"icon", coverPath(game)},   {"id", std::to_string(n)},    {"needlogin", "0"},
            {"order_num", std::to_string(n)}, {"target", base + "/index.html"}, {"title", game.name},
            {"version", "1"}};
}

nlohmann::json featured(const ServiceContext& ctx, bool english, const std::string& base)
{
    const Catalogue& c = ctx.catalogue;
    // Returns a filter for one category id; the lists below use ids 1 to 4 for the action, shoot,
    // fight and racing lists.
    auto inCategory = [](const char* id) { return [id](const CatalogueGame& g) { return g.categoryId == id; }; };
    // Ten most downloaded overall: game_top takes its first, the left ads its second to fourth and
    // the detail ads its fifth and sixth, so no game repeats between them.
    const Games totalHot = topGames(c, "hot", 10);
    // The week's hits: the most downloaded among the latest additions.
    Games latest = topGames(c, "new", 60);
    // Re-sorted by downloads so game_list_hot ranks the 60 newest by popularity; a game added last
    // with few downloads falls below older ones in that window.
    sortGames(latest, "hot");
    latest.resize(10);

    nlohmann::json specials = nlohmann::json::array();
    // Three fixed topics built from n alone: topic 2 has count "7" and commentcount 20, and its
    // banner and icon share one picture path.
    for (int n = 1; n <= 3; ++n) {
        specials.push_back({{"banner", "/images/special/" + std::to_string(n) + ".png"},
                            {"commentcount", 10 * n},
                            {"count", std::to_string(5 + n)},
                            {"desc", "演示专题 " + std::to_string(n)},
                            {"icon", "/images/special/" + std::to_string(n) + ".png"},
                            {"id", std::to_string(n)},
                            {"name", "专题 " + std::to_string(n)}});
    }
    nlohmann::json left = nlohmann::json::array();
    nlohmann::json detail = nlohmann::json::array();
    for (int n = 1; n <= 3; ++n)
        left.push_back(featuredAd(n, *totalHot[static_cast<std::size_t>(n)], base));
    for (int n = 4; n <= 5; ++n)
        detail.push_back(featuredAd(n, *totalHot[static_cast<std::size_t>(n)], base));

    return {
        {"status", 1},
        {"msg", ""},
        {"ads_index_gamedetail", detail},
        {"ads_index_left", left},
        {"game_list_action", gameArray(c, topGames(c, "hot", 10, inCategory("1")), english)},
        {"game_list_fight", gameArray(c, topGames(c, "hot", 10, inCategory("3")), english)},
        {"game_list_hot", gameArray(c, latest, english)},
        {"game_list_new", gameArray(c, topGames(c, "new", 10), english)},
        {"game_list_racing", gameArray(c, topGames(c, "hot", 10, inCategory("4")), english)},
        {"game_list_recommend", gameArray(c, topGames(c, "recommend", 12), english)},
        {"game_list_shoot", gameArray(c, topGames(c, "hot", 10, inCategory("2")), english)},
        {"game_list_totalhot", gameArray(c, totalHot, english)},
        {"game_top", gameJson(c, *totalHot.front(), english)},
        {"special_list", specials},
    };
}

bool matchesFilters(const CatalogueGame& g, const httplib::Request& req)
{
    // Filters apply only when their parameter is sent, and all sent filters must pass. emulatorid
    // is compared with the platform number's decimal text, so "03" matches nothing.
    if (req.has_param("categoryid") && req.get_param_value("categoryid") != g.categoryId)
        return false;
    if (req.has_param("emulatorid") && req.get_param_value("emulatorid") != std::to_string(g.platform))
        return false;
    if (req.has_param("language")) {
        const std::string language = req.get_param_value("language");
        if (std::find(g.languageIds.begin(), g.languageIds.end(), language) == g.languageIds.end())
            return false;
    }
    // The keyword matches ASCII letters case-insensitively against either the shown or the
    // original name; an empty keyword is found in every name.
    if (req.has_param("keyword")) {
        const std::string keyword = lowerAscii(req.get_param_value("keyword"));
        if (lowerAscii(g.name).find(keyword) == std::string::npos &&
            lowerAscii(g.orgName).find(keyword) == std::string::npos)
            return false;
    }
    return true;
}

nlohmann::json gameList(const ServiceContext& ctx, const httplib::Request& req, bool english)
{
    const Catalogue& c = ctx.catalogue;
    Games found;
    for (const auto& g : c.games) {
        if (matchesFilters(g, req))
            found.push_back(&g);
    }
    sortGames(found, req.get_param_value("orderby"));
    // pagesize is clamped to 1..100 and falls back to 20 when unparsable; page is at least 1.
    const long long pageSize = std::clamp(numberParam(req, "pagesize", 20), 1ll, 100ll);
    const long long page = std::max(1ll, numberParam(req, "page", 1)); // 0 and 1 both give the first page
    // first is capped at the match count, so a page past the end gives an empty gamelist; with 45
    // matches and pagesize 20, page 3 shows items 40 to 44.
    const std::size_t first = std::min(found.size(), static_cast<std::size_t>((page - 1) * pageSize));
    const Games shown(found.begin() + static_cast<long>(first),
                      found.begin() + static_cast<long>(std::min(found.size(), first + static_cast<std::size_t>(pageSize))));

    // The group counts run over the whole catalogue, not the filtered matches, so they stay the
    // same whatever filters the request sends.
    auto countWhere = [&](auto predicate) {
        return static_cast<std::size_t>(std::count_if(c.games.begin(), c.games.end(), predicate));
    };
    nlohmann::json categories = nlohmann::json::array();
    for (const auto& group : c.categories)
        categories.push_back(groupJson(group, countWhere([&](const auto& g) { return g.categoryId == group.id; })));
    nlohmann::json languages = nlohmann::json::array();
    for (const auto& group : c.languages) {
        languages.push_back(groupJson(group, countWhere([&](const auto& g) {
            return std::find(g.languageIds.begin(), g.languageIds.end(), group.id) != g.languageIds.end();
        })));
    }
    nlohmann::json emulators = nlohmann::json::array();
    // The platform group uses the platform number as its id, matching the emulatorid filter above.
    for (const auto& p : platforms()) {
        emulators.push_back(groupJson(Group{std::to_string(p.type), p.name},
                                      countWhere([&](const auto& g) { return g.platform == p.type; })));
    }
    // count is the number of all matches, not of the games on this page.
    return {{"status", 1},
            {"msg", ""},
            {"count", std::to_string(found.size())},
            {"categorygroup", categories},
            {"emulatorgroup", emulators},
            {"languagegroup", languages},
            {"gamelist", gameArray(c, shown, english)}};
}

nlohmann::json gameNames(const ServiceContext& ctx, const httplib::Request& req, bool english)
{
    const std::string keyword = lowerAscii(req.get_param_value("keyword"));
    nlohmann::json names = nlohmann::json::array();
    for (const auto& g : ctx.catalogue.games) {
        const std::string& name = english ? g.orgName : g.name;
        // Suggestions search only the name in the client's language and stop adding after 10
        // matches; an empty keyword yields an empty list rather than every name.
        if (!keyword.empty() && lowerAscii(name).find(keyword) != std::string::npos && names.size() < 10)
            names.push_back(name);
    }
    return {{"status", 1}, {"msg", ""}, {"data", names}};
}

nlohmann::json gameInfo(const ServiceContext& ctx, const httplib::Request& req, bool english)
{
    // A missing or unparsable gameid becomes 0, which is looked up like any other id.
    const CatalogueGame* game = ctx.catalogue.findGame(numberParam(req, "gameid", 0));
    if (!game)
        return failure(0, "游戏不存在");
    return {{"status", 1}, {"msg", ""}, {"gameinfo", gameJson(ctx.catalogue, *game, english)}};
}

nlohmann::json downloadAddresses(ServiceContext& ctx, const httplib::Request& req, const std::string& base)
{
    // Both uid and ticket must be non-empty; otherwise status -9 is returned before the game is
    // looked up.
    if (req.get_param_value("uid").empty() || req.get_param_value("ticket").empty())
        return failure(-9, "登录已失效");
    const CatalogueGame* game = ctx.catalogue.findGame(numberParam(req, "gameid", 0));
    if (!game)
        return failure(0, "游戏不存在");

    const auto files = gameDownloadFiles(*game);
    nlohmann::json answer = {
        {"status", 1},
        {"msg", ""},
        {"filelist2", nlohmann::json::array()},
        {"source_data", {{"address", "demo.orvane.invalid"}, {"share_name", "来自演示玩家的分享"}}},
    };
    // Multi-part games answer with volumeurl, comma-separated "address|file name" pairs, one per
    // part. For a part without a folder rfind gives npos, and npos + 1 wraps to 0, so the whole
    // name is kept.
    if (game->layout == GameLayout::MultiPart) {
        std::string parts;
        for (const auto& file : files) {
            if (!parts.empty())
                parts += ',';
            parts.append(downloadAddress(base, file)).append("|").append(file.substr(file.rfind('/') + 1));
        }
        answer["fileurl2"] = "";
        answer["volume"] = std::to_string(files.size());
        answer["volumeurl"] = parts;
        return answer;
    }
    // Other layouts use only the first download file: fileurl and fileurl2 are the same address,
    // filelist holds the mirror address, and filemd5 comes from ctx.files for that file.
    answer["fileurl"] = downloadAddress(base, files.front());
    answer["filelist"] = {mirrorAddress(base, files.front())};
    answer["fileurl2"] = downloadAddress(base, files.front());
    answer["filemd5"] = ctx.files.md5(files.front());
    answer["volume"] = "0";
    return answer;
}

std::string randomTicket()
{
    // 16 random bytes written as 32 lowercase hex digits, high nibble first, so byte 0xa7 gives
    // "a7".
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    static const char* hex = "0123456789abcdef";
    std::string ticket;
    for (unsigned char b : bytes) {
        ticket += hex[b >> 4];
        ticket += hex[b & 15];
    }
    return ticket;
}

nlohmann::json registration(ServiceContext& ctx, const httplib::Request& req)
{
    // Only an 8-character password with is_app "9" is accepted; nothing is stored, and each call
    // just takes the next uid and a new ticket.
    if (req.get_param_value("password").size() != 8 || req.get_param_value("is_app") != "9")
        return failure(0, "参数错误");
    // The post-increment hands out the current value: with nextUid 1000 the first registration
    // gets uid 1000, and the username is a fixed prefix followed by that uid.
    const std::string uid = std::to_string(ctx.nextUid++);
    return {{"status", 1},      {"msg", "注册成功"}, {"_run_time", 0.012},          {"prohibited", false},
            {"ticket", randomTicket()}, {"uid", uid}, {"username", "玩家" + uid}};
}

nlohmann::json clientApiAnswer(ServiceContext& ctx, const httplib::Request& req, const std::string& base)
{
    const std::string model = req.get_param_value("model");
    const std::string action = req.get_param_value("action");
    // Any request whose source is not "pc" fails before model and action are looked at.
    if (req.get_param_value("source") != "pc")
        return failure(0, "来源错误");
    const bool english = wantsEnglish(req);
    if (model == "appstore") {
        if (action == "pc_index")
            return featured(ctx, english, base);
        if (action == "gamelist")
            return gameList(ctx, req, english);
        if (action == "searchforkey")
            return gameNames(ctx, req, english);
        if (action == "gameinfo")
            return gameInfo(ctx, req, english);
    } else if (model == "user") {
        if (action == "downfile")
            return downloadAddresses(ctx, req, base);
        if (action == "register")
            return registration(ctx, req);
    }
    // Unknown pairs, including a known action sent under the other model, all get this same
    // failure.
    return failure(0, "未知接口");
}

} // namespace

void addClientApi(httplib::Server& server, ServiceContext& ctx, const std::string& scheme)
{
    // ctx is captured by reference, so it must outlive the server, while scheme is copied; the
    // base address is rebuilt from each request and that scheme.
    server.Post("/clientapi/", [&ctx, scheme](const httplib::Request& req, httplib::Response& res) {
        sendJson(res, clientApiAnswer(ctx, req, baseAddress(req, scheme)), ctx.mode.get());
    });
    server.Post("/pc_version.php", [&ctx, scheme](const httplib::Request& req, httplib::Response& res) {
        // The offered version is fixed, and the installer address is absolute, under the same
        // /files/ path as other downloads.
        nlohmann::json answer = {
            {"version", kOfferedVersion},
            {"description", std::string("Orvane ") + kOfferedVersion + " 演示更新：\n1. 新的替身安装程序\n2. 修正若干问题"},
            {"downloadurl", downloadAddress(baseAddress(req, scheme), updateInstallerFile())},
            {"pubdate", "2026-12-01"},
        };
        sendJson(res, answer, ctx.mode.get());
    });
}

} // namespace demo
