/*
 * Turns catalogue records into the JSON objects the service sends, and builds the picture paths
 * and download addresses those objects carry. gameJson looks up the game's platform and category,
 * sizes its archive with contentBytes and fills most fields as strings. emulatorJson and
 * moduleJson turn the download-folder file the catalogue names into an absolute address under the
 * caller's base. The helpers in the anonymous namespace format sizes in megabytes, join language
 * names and turn config-file lists into arrays. Nothing here keeps state: each function reads only
 * its arguments and the catalogue lookups.
 */
#include "catalogue_json.h"

#include <cstdio>

namespace demo {

namespace {

std::string megabytes(std::size_t bytes)
{
    char text[32];
    // Divides by 1024*1024 and prints two decimals, so 3,145,728 bytes gives "3.00"; even the
    // largest size_t needs under 20 characters in this format, well within the 32-byte buffer.
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

std::string joinedLanguages(const Catalogue& catalogue, const CatalogueGame& game)
{
    std::string joined;
    for (const auto& id : game.languageIds) {
        // Ids the catalogue has no language for are skipped, and the separator only goes between
        // names that were found: ids A, missing, B give "nameA|nameB" with no empty slot.
        if (const Group* language = catalogue.findLanguage(id))
            joined += (joined.empty() ? "" : "|") + language->name;
    }
    return joined;
}

nlohmann::json configJson(const std::vector<ConfigFile>& files)
{
    nlohmann::json list = nlohmann::json::array();
    for (const auto& f : files) {
        // An absent defaultSource becomes JSON null, while the key itself is always present;
        // source and target are always strings.
        list.push_back({{"defaultsource", f.defaultSource ? nlohmann::json(*f.defaultSource) : nlohmann::json()},
                        {"source", f.source},
                        {"target", f.target}});
    }
    return list;
}

} // namespace

std::string coverPath(const CatalogueGame& game)
{
    // Keyed by the numeric game id, not the slug: game 42 gives /images/cover/42.png.
    return "/images/cover/" + std::to_string(game.id) + ".png";
}

std::string screenshotPath(const CatalogueGame& game, int number)
{
    // gameJson numbers screenshots from 1, so a game with 3 lists ...-1.jpg to ...-3.jpg.
    return "/images/shot/" + std::to_string(game.id) + "-" + std::to_string(number) + ".jpg";
}

std::string downloadAddress(const std::string& base, const std::string& file)
{
    // base is expected without a trailing slash; file may contain folders, as download files are
    // paths relative to the download folder.
    return base + "/files/" + file;
}

std::string mirrorAddress(const std::string& base, const std::string& file)
{
    // The same file under a /mirror prefix; downloadAddresses sends it as the only filelist entry.
    return base + "/mirror/files/" + file;
}

nlohmann::json gameJson(const Catalogue& catalogue, const CatalogueGame& game, bool english)
{
    // Either lookup may fail; the matching fields then fall back to empty strings rather than
    // being dropped.
    const Platform* platform = findPlatform(game.platform);
    const Group* category = catalogue.findCategory(game.categoryId);
    const std::size_t packed = contentBytes(game);

    nlohmann::json shots = nlohmann::json::array();
    for (int n = 1; n <= game.screenshots; ++n)
        shots.push_back(screenshotPath(game, n));

    // All numbers go out as strings except needsize, a JSON integer twice the archive size: a 10
    // MiB archive gives filesize "10485760", size "10.00" and needsize 20971520. english swaps in
    // orgName and descriptionEn, while orgname carries orgName either way.
    nlohmann::json j = {
        {"allscreens", shots},
        {"categoryid", game.categoryId},
        {"categoryshortname", category ? category->name : ""},
        {"description", english ? game.descriptionEn : game.description},
        {"downloads", std::to_string(game.downloads)},
        {"emulatorid", std::to_string(game.platform)},
        {"emulatorshortname", platform ? platform->name : ""},
        {"filesize", std::to_string(packed)},
        {"gameid", std::to_string(game.id)},
        {"gamename", english ? game.orgName : game.name},
        {"icon", coverPath(game)},
        {"language", joinedLanguages(catalogue, game)},
        {"needsize", static_cast<std::int64_t>(packed * 2)},
        {"orgname", game.orgName},
        {"rating", std::to_string(game.rating)},
        {"size", megabytes(packed)},
        {"updatedtime", std::to_string(game.updated)},
        {"version", "1.0"},
    };
    // Only ROM sets name their zip, slug plus ".zip", since that zip is itself the ROM.
    if (game.layout == GameLayout::RomSet)
        j["filename"] = game.slug + ".zip";
    // PC programs also carry playurl, the first of their contentNames.
    if (game.layout == GameLayout::PcProgram)
        j["playurl"] = game.contentNames.front();
    return j;
}

nlohmann::json groupJson(const Group& group, std::size_t count)
{
    // The count goes out as a string, like the other numbers in game answers.
    return {{"count", std::to_string(count)}, {"id", group.id}, {"name", group.name}};
}

nlohmann::json emulatorJson(const CatalogueEmulator& e, const std::string& base)
{
    // execute is a one-element array holding the archive's program; configtype and system are the
    // same for every emulator.
    nlohmann::json j = {
        {"configtype", 1},
        {"description", e.description},
        {"downloadurl", downloadAddress(base, emulatorDownloadFile(e))},
        {"emulatorid", e.id},
        {"emulatortype", e.platform},
        {"execute", {e.executable}},
        {"executeparam", e.executeParam},
        {"keyconfig", configJson(e.keyConfigs)},
        {"name", e.name},
        {"setconfig", configJson(e.setConfigs)},
        {"system", "64"},
        {"updatetime", e.updated},
        {"version", e.version},
    };
    // The dependencies key is left out entirely when the list is empty.
    if (!e.dependencies.empty())
        j["dependencies"] = e.dependencies;
    return j;
}

nlohmann::json moduleJson(const CatalogueModule& m, const std::string& base)
{
    // Unlike game ids in gameJson, the module id goes out as a JSON number; url is absolute, built
    // from base.
    return {{"desc", m.desc},
            {"exe_name", m.exeName},
            {"id", m.id},
            {"name", m.name},
            {"params", m.params},
            {"reg_name", m.regName},
            {"url", downloadAddress(base, moduleDownloadFile(m))}};
}

} // namespace demo
