#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

// One configuration file or registry key of an emulator: installed from the
// control mode's configuration store before a launch and copied back after it.
// All three strings are UTF-8.
struct ConfigItem {
    // File whose base name stands in for the game when there is no game, or when
    // the game has no file of its own in the store yet.
    std::optional<std::string> defaultsource;
    // Path inside the configuration store.
    std::string source;
    // Where the emulator reads the setting: a registry key, a path in the
    // Documents folder or a path relative to the install folder.
    std::string target;

    // Turns source and target in place into absolute paths (or a registry key,
    // which stays as it is) for a copy in the given direction: source into the
    // user store of the control mode, target into the install folder or, after a
    // leading "$", into the Documents folder. A "~" in the side copied from
    // stands for romBase (or for the base name of defaultsource when there is no
    // game, or on import when the game has no file of its own yet); a "~" in the
    // side copied to then takes the base name of the resolved source. False when
    // the item is to be skipped: a "~" that cannot be resolved, or a path that
    // would leave its folder.
    bool resolvePaths(const std::wstring& romBase, const std::wstring& installDir, bool exportBack,
                      int controlMode);
};

// Reads an object with the keys "source" and "target" (both strings, required)
// and "defaultsource" (a string; absent or null means none). Throws
// nlohmann::json::exception on a missing or mistyped member, so one bad item
// fails the reading of the whole list it stands in.
void from_json(const nlohmann::json& j, ConfigItem& item);

// Writes {"defaultsource", "source", "target"} in that order, null for no
// defaultsource. A list of items dumps as a compact array with non-ASCII text
// as plain UTF-8.
void to_json(nlohmann::json& j, const ConfigItem& item);
