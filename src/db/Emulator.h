#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace db {

// One catalogue emulator (table "Emulator").
struct Emulator {
    int64_t id = 0;
    std::string name;          // also the name of its install folder
    std::string version;
    std::string download_url;
    std::string update_time;   // as the service sent it
    std::string desc;
    bool installed = false;
    int64_t emu_type = 0;      // EmuType
    int bit = 0;
    std::vector<std::string> executes; // relative to the install folder; the first is the main one
    std::string execute_param; // command-line template of a launch
    int64_t config_type = 0;
    std::string key_configs;   // compact JSON array of ConfigItem
    std::string set_configs;   // compact JSON array of ConfigItem
    std::vector<std::string> dependencies; // each a "|"-separated group of alternative module ids

    bool operator==(const Emulator&) const = default;
};

} // namespace db
