/*
 * Reads an upload answer and its address record; data and time may be absent or null, while code,
 * msg and both addresses must be present.
 */
#include "utils/web/apifox/Upload.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

void from_json(const nlohmann::json& j, UploadData& data)
{
    readMember(j, "fullurl", data.fullurl);
    readMember(j, "url", data.url);
}

void from_json(const nlohmann::json& j, UploadRes& res)
{
    readMember(j, "code", res.code);
    readMember(j, "data", res.data);
    readMember(j, "msg", res.msg);
    readMember(j, "time", res.time);
}

} // namespace apifox
