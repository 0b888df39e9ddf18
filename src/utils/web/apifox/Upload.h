#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace apifox {

// Where an uploaded file can be fetched.
struct UploadData {
    std::string fullurl;  // the file's full address
    std::string url;
};

// The answer to one uploaded file; code 1 means stored.
struct UploadRes {
    int64_t code = 0;
    std::optional<UploadData> data;
    std::string msg;
    std::optional<std::string> time;
};

void from_json(const nlohmann::json& j, UploadData& data);
void from_json(const nlohmann::json& j, UploadRes& res);

} // namespace apifox
