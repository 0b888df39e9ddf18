/*
 * Reads the account, update and contact answers member by member through readMember. Only the
 * account's _run_time and the update's pubdate may be absent or null; any other missing key throws
 * out_of_range 403, and a value of the wrong JSON type throws type_error 302.
 */
#include "utils/web/apifox/ServiceInfo.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

void from_json(const nlohmann::json& j, UserInfo& user)
{
    readMember(j, "_run_time", user._run_time);
    readMember(j, "msg", user.msg);
    // prohibited takes JSON true or false only; a 0 or 1 here throws.
    readMember(j, "prohibited", user.prohibited);
    readMember(j, "status", user.status);
    readMember(j, "ticket", user.ticket);
    readMember(j, "uid", user.uid);
    readMember(j, "username", user.username);
}

void from_json(const nlohmann::json& j, UpdateInfo& update)
{
    readMember(j, "description", update.description);
    readMember(j, "downloadurl", update.downloadurl);
    readMember(j, "pubdate", update.pubdate);
    readMember(j, "version", update.version);
}

void from_json(const nlohmann::json& j, ContactUs& contact)
{
    readMember(j, "email", contact.email);
    readMember(j, "qq", contact.qq);
    readMember(j, "qq_group", contact.qq_group);
    readMember(j, "website", contact.website);
}

} // namespace apifox
