#include "emulator/ConfigItem.h"

#include <servicetext/ServiceText.h>

#include <nlohmann/json.hpp>

namespace {

// The items come in the service's emulator answers: their strings are bounded as
// every string of an answer is. Throws type_error for a value that is no string.
std::string readText(const nlohmann::json& value)
{
    return servicetext::bounded(value.get_ref<const std::string&>());
}

} // namespace

void from_json(const nlohmann::json& j, ConfigItem& item)
{
    const auto defaultsource = j.find("defaultsource");
    if (defaultsource == j.end() || defaultsource->is_null()) {
        item.defaultsource.reset();
    } else {
        item.defaultsource = readText(*defaultsource);
    }
    item.source = readText(j.at("source"));
    item.target = readText(j.at("target"));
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
