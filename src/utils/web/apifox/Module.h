#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apifox {

// One system module an emulator may depend on.
struct Module {
    std::string desc;
    std::optional<std::string> exe_name;
    int64_t id = 0;
    std::string name;
    std::optional<std::vector<std::string>> params;
    std::optional<std::string> reg_name;
    std::optional<int64_t> status;  // also written by the module registry with its install state
    std::string url;
};

// The system modules the service offers.
struct ModuleList {
    int64_t code = 0;
    std::optional<std::vector<Module>> data;
};

void from_json(const nlohmann::json& j, Module& systemModule);
void from_json(const nlohmann::json& j, ModuleList& list);

} // namespace apifox
