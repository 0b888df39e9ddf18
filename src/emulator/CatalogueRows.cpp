/*
 * Copies catalogue records from the service into library rows for emulators and games. Numbers
 * that arrive as text go through readInt. Every such number is checked before the first
 * assignment, so a record that fails leaves its row untouched. A game's folder is built from the
 * ROM path read under the configuration's lock, so any thread may ask for it.
 */
#include "CatalogueRows.h"

#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/OvUtil.h"

#include <helmkit/strings.h>
#include <nlohmann/json.hpp>

#include <mutex>
#include <optional>
#include <stdexcept>

namespace {

std::optional<int> readInt(const std::string& text)
{
    // std::stoi throws invalid_argument or out_of_range, and both are logic_errors: "abc" and
    // "99999999999" give nullopt, while "12x" gives 12.
    try {
        return std::stoi(text);
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}

std::string compactList(const std::vector<ConfigItem>& items)
{
    return nlohmann::json(items).dump();
}

std::wstring romPath()
{
    std::lock_guard lock(OvUtil::config->mutex);
    return OvUtil::config->RomPath;
}

} // namespace

bool toDbEmulator(const apifox::EmulatorBase& e, db::Emulator& row)
{
    const std::optional<int> bit = readInt(e.system);
    if (!bit)
        return false;
    row.id = e.emulatorid;
    row.name = e.name;
    row.version = e.version;
    row.download_url = e.downloadurl;
    row.update_time = e.updatetime;
    row.desc = e.description;
    row.emu_type = e.emulatortype;
    row.bit = *bit;
    row.executes = e.execute;
    row.execute_param = e.executeparam;
    row.config_type = e.configtype;
    row.key_configs = compactList(e.keyconfig);
    row.set_configs = compactList(e.setconfig);
    if (e.dependencies)
        row.dependencies = *e.dependencies;
    return true;
}

std::string catalogueGameFolder(int type, int64_t id)
{
    return helmkit::wideToUtf8(romPath()) + "/" + std::string(emuTypeName(type)) + "/" + std::to_string(id);
}

bool toDbGame(const apifox::Game& g, db::Game& row)
{
    const std::optional<int> id = readInt(g.gameid);
    const std::optional<int> type = readInt(g.emulatorid);
    if (!id || !type)
        return false;
    row.id = static_cast<uint64_t>(static_cast<int64_t>(*id));
    row.icon = g.icon;
    row.size = g.size;
    row.name = g.gamename;
    row.type = 1;
    row.lang = g.lang;
    row.emu_type = *type;
    // The folder comes from the RomPath set at this moment; changing RomPath later does not alter
    // the value stored here.
    row.save_menu = catalogueGameFolder(*type, *id);
    if (*type == PC && g.playurl)
        row.filenames = {*g.playurl};
    row.archiveName = g.filename.value_or("");
    return true;
}
