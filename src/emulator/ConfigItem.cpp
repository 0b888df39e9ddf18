#include "emulator/ConfigItem.h"

#include <nlohmann/json.hpp>

void from_json(const nlohmann::json& j, ConfigItem& item)
{
    const auto defaultsource = j.find("defaultsource");
    if (defaultsource == j.end() || defaultsource->is_null()) {
        item.defaultsource.reset();
    } else {
        item.defaultsource = defaultsource->get<std::string>();
    }
    j.at("source").get_to(item.source);
    j.at("target").get_to(item.target);
}

void to_json(nlohmann::json& j, const ConfigItem& item)
{
    // nlohmann::json keeps object keys sorted, and the three keys sort into the
    // order the stored lists use.
    j = nlohmann::json{
        {"defaultsource", item.defaultsource ? nlohmann::json(*item.defaultsource) : nlohmann::json()},
        {"source", item.source},
        {"target", item.target},
    };
}
