#pragma once

// Small answers of the service: the account, the offered update and the
// support contacts.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace apifox {

// The account made by the registration.
struct UserInfo {
    std::optional<double> _run_time;
    std::string msg;
    bool prohibited = false;
    int64_t status = 0;
    std::string ticket;
    std::string uid;
    std::string username;
};

// The newest version of the program the service offers.
struct UpdateInfo {
    std::string description;  // release notes in Markdown
    std::string downloadurl;  // the installer's address
    std::optional<std::string> pubdate;
    std::string version;
};

// The support contacts.
struct ContactUs {
    std::string email;
    std::string qq;
    std::string qq_group;
    std::string website;
};

void from_json(const nlohmann::json& j, UserInfo& user);
void from_json(const nlohmann::json& j, UpdateInfo& update);
void from_json(const nlohmann::json& j, ContactUs& contact);

} // namespace apifox
