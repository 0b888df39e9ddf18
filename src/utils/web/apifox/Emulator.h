#pragma once

#include "emulator/ConfigItem.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace apifox {

// One emulator of the emulator catalogue.
struct EmulatorBase {
    int64_t configtype = 0;
    // Each entry: the ids of modules that can stand in for one another,
    // separated by "|".
    std::optional<std::vector<std::string>> dependencies;
    std::string description;
    std::string downloadurl;
    int64_t emulatorid = 0;
    int64_t emulatortype = 0;
    std::vector<std::string> execute;
    std::string executeparam;
    std::vector<ConfigItem> keyconfig;
    std::string name;
    std::vector<ConfigItem> setconfig;
    std::string system;
    std::string updatetime;
    std::string version;
};

// The emulator catalogue: lists of emulators under the names the service
// gives them.
using EmulatorCatalogue = std::unordered_map<std::string, std::vector<EmulatorBase>>;

void from_json(const nlohmann::json& j, EmulatorBase& emulator);

// Reads an object whose every member is an array of emulators and replaces
// `catalogue` with it; throws like every reader (see Readers.h) and then
// leaves `catalogue` as it was. Reading stops at kMaxListEntries emulators
// (ListBound.h), a platform without one counting as one.
void readEmulatorCatalogue(const nlohmann::json& j, EmulatorCatalogue& catalogue);

} // namespace apifox
