#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace apifox {

// Who offered a download found outside the service.
struct SourceData {
    std::string address;     // the site that provided the result
    std::string share_name;  // the sharer
};

// The download addresses of a catalogue game.
struct DownloadUrl {
    std::optional<std::vector<std::string>> filelist;
    std::vector<std::string> filelist2;
    std::optional<std::string> filemd5;
    std::optional<std::string> fileurl;
    std::string fileurl2;
    std::string msg;
    SourceData source_data;
    int64_t status = 0;
    std::string volume;  // decimal text; not "0" for a download in several parts
    std::optional<std::string> volumeurl;
};

void from_json(const nlohmann::json& j, SourceData& source);
void from_json(const nlohmann::json& j, DownloadUrl& url);

} // namespace apifox
