/*
 * Moves an emulator's configuration items between their stored copies and the places the emulator
 * reads them, in either direction. onCopyConfig reads the key list and the settings list, stored
 * as JSON in the emulator record, joins them and drops duplicates. Each item then resolves its own
 * paths from the ROM name, install folder, direction and control mode. Items whose source ends in
 * .reg go through the registry helpers and all others are copied as files. A failed copy or import
 * is only logged and never stops the loop.
 */
#include "Emulator.h"

#include "utils/EmulatorUtil.h"
#include "RegFileKeys.h"

#include "utils/OvUtil.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

namespace {

// The items of one stored list; a list that does not read gives none.
std::vector<ConfigItem> readItems(const std::string& text, const std::string& emulator)
{
    // Every nlohmann JSON error is caught here, including a value of the wrong shape for
    // ConfigItem. A damaged list therefore comes back empty on its own and does not empty its
    // partner list in onCopyConfig.
    try {
        return nlohmann::json::parse(text).get<std::vector<ConfigItem>>();
    } catch (const nlohmann::json::exception& e) {
        SPDLOG_WARN("emulator {}: configuration list unreadable: {}", emulator, e.what());
        return {};
    }
}

std::string shownPath(const std::wstring& path)
{
    // Used only for log lines. The data folder prefix is replaced by a fixed placeholder, so
    // <dataDir>/Emulator/x.cfg is logged as %appdata%/Orvane/Emulator/x.cfg.
    return helmkit::replaceAll(helmkit::wideToUtf8(path), helmkit::wideToUtf8(OvUtil::dataDir), "%appdata%/Orvane");
}

void moveRegistry(const ConfigItem& item, bool exportBack)
{
    // When exporting, the key named by target is written into the .reg file at source. When
    // importing, the file is applied only if regKeysLieUnderUserSoftware accepts it; any other
    // file is refused with a warning.
    if (exportBack) {
        SPDLOG_DEBUG("export reg：{} ==> {}", item.target, item.source);
        if (!helmkit::exportRegistry(item.target, item.source))
            SPDLOG_WARN("registry key not exported: {}", item.target);
    } else if (regKeysLieUnderUserSoftware(helmkit::utf8ToWide(item.source))) {
        SPDLOG_DEBUG("import reg：{} ==> {}", item.source, item.target);
        if (!helmkit::importRegistry(item.source))
            SPDLOG_WARN("registry file not imported: {}", item.source);
    } else {
        SPDLOG_WARN("registry file not imported, it reaches beyond HKEY_CURRENT_USER\\Software: {}", item.source);
    }
}

void copyFile(const ConfigItem& item, bool exportBack)
{
    // The direction swaps the roles: importing copies source to target, and exporting copies
    // target back to source.
    const std::wstring from = helmkit::utf8ToWide(exportBack ? item.target : item.source);
    const std::wstring to = helmkit::utf8ToWide(exportBack ? item.source : item.target);
    const std::wstring toFolder = helmkit::parentPath(to);
    // The destination folder is created before the source is checked, so it can exist even when
    // nothing is copied.
    if (!helmkit::exists(toFolder))
        helmkit::createDirectories(toFolder);
    if (!helmkit::exists(from)) {
        SPDLOG_DEBUG("source not exist. {}", shownPath(from));
        return;
    }
    // copyPath's result is only logged; a failed copy does not reach the caller.
    const bool copied = helmkit::copyPath(from, to, true);
    SPDLOG_DEBUG("copy config：{}. {} ==> {}", copied, shownPath(from), shownPath(to));
}

bool isRegistryFile(const std::string& path)
{
    // The suffix is lower-cased before the comparison, so a.REG and a.Reg are handled as registry
    // files too.
    return helmkit::toLower(helmkit::wideToUtf8(helmkit::suffix(helmkit::utf8ToWide(path)))) == "reg";
}

} // namespace

bool Emulator::onCopyConfig(const std::wstring& romPath, bool exportBack, int controlMode)
{
    // Key items are put before settings items, so when a key item and a settings item share source
    // and target, uniqueConfigItems keeps the key item.
    std::vector<ConfigItem> items = readItems(record.key_configs, record.name);
    const std::vector<ConfigItem> settings = readItems(record.set_configs, record.name);
    items.insert(items.end(), settings.begin(), settings.end());
    uniqueConfigItems(items);
    // With no install folder, nothing is copied and the result is still true.
    if (installDir.empty())
        return true;
    // The keyboard and gamepad user stores are seeded from their defaults before any item that
    // points into them is resolved.
    EmulatorUtil::createUserConfigIfNeed(installDir);

    const std::wstring romBase = romPath.empty() ? std::wstring() : helmkit::baseName(romPath);
    for (ConfigItem& item : items) {
        // An item that does not resolve for this mode and direction is skipped silently.
        if (!item.resolvePaths(romBase, installDir, exportBack, controlMode))
            continue;
        if (isRegistryFile(item.source))
            moveRegistry(item, exportBack);
        else
            copyFile(item, exportBack);
    }
    return true;
}
