/*
 * Reads the cache index from JSON: an array of [key, record] pairs, where the key is an array of
 * UTF-16 code units and the record holds filename, lastModifiedTime and size. A wrong shape or any
 * JSON exception gives nullopt, never a partial index.
 */
#include "pixmill/CacheIndex.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace pixmill {

namespace {

std::wstring keyFromCodeUnits(const nlohmann::json& key)
{
    std::vector<char16_t> units;
    for (const auto& unit : key)
        units.push_back(static_cast<char16_t>(unit.get<std::uint16_t>()));
    // Going through QString joins a surrogate pair into one character where wchar_t is 32 bits.
    return QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdWString();
}

std::uint64_t sizeOf(const nlohmann::json& size)
{
    // A size written as a float, such as 1024.0, is truncated to an integer.
    if (size.is_number_float())
        return static_cast<std::uint64_t>(size.get<double>());
    return size.get<std::uint64_t>();
}

} // namespace

std::optional<CacheIndex> parseCacheIndex(const std::string& json)
{
    try {
        const auto doc = nlohmann::json::parse(json);
        if (!doc.is_array())
            return std::nullopt;
        CacheIndex index;
        for (const auto& pair : doc) {
            // On a pair shorter than two, `at` throws before the size test, and the catch below
            // returns nullopt.
            const auto& key = pair.at(0);
            const auto& record = pair.at(1);
            if (pair.size() != 2 || !key.is_array() || !record.is_object() || !record.at("size").is_number())
                return std::nullopt;
            // On a duplicate key, emplace keeps the first record.
            index.emplace(keyFromCodeUnits(key),
                          CacheInfo{record.at("filename").get<std::string>(),
                                    record.at("lastModifiedTime").get<std::string>(),
                                    sizeOf(record.at("size"))});
        }
        return index;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace pixmill
