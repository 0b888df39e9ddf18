#pragma once

#include <nlohmann/json.hpp>

namespace webtest {

// A catalogue game carrying only its required members.
inline nlohmann::json minimalGame()
{
    return {
        {"categoryshortname", "ACT"},
        {"emulatorid", "12"},
        {"emulatorshortname", "FC"},
        {"gameid", "1000042"},
        {"gamename", "\xE9\xAD\x82\xE6\x96\x97\xE7\xBD\x97"},
        {"icon", "/icon/1000042.png"},
        {"needsize", 2048},
        {"size", "0.5"},
    };
}

// `base` with one member set (a null value is stored as null).
inline nlohmann::json with(nlohmann::json base, const char* key, nlohmann::json value)
{
    base[key] = std::move(value);
    return base;
}

// `base` without one member.
inline nlohmann::json without(nlohmann::json base, const char* key)
{
    base.erase(key);
    return base;
}

} // namespace webtest
