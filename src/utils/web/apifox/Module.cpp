/*
 * Fills the Module and ModuleList records from a service answer through readMember. Members of
 * optional type may be absent or null, and every other key must be present with a value of the
 * right JSON type, or the reading throws.
 */
#include "utils/web/apifox/Module.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

void from_json(const nlohmann::json& j, Module& systemModule)
{
    readMember(j, "desc", systemModule.desc);
    readMember(j, "exe_name", systemModule.exe_name);
    readMember(j, "id", systemModule.id);
    readMember(j, "name", systemModule.name);
    readMember(j, "params", systemModule.params);
    readMember(j, "reg_name", systemModule.reg_name);
    readMember(j, "status", systemModule.status);
    readMember(j, "url", systemModule.url);
}

void from_json(const nlohmann::json& j, ModuleList& list)
{
    readMember(j, "code", list.code);
    // data is an optional list: absent or null leaves it empty, otherwise it is read as an array
    // of at most kMaxListEntries modules, each through the Module reader above.
    readMember(j, "data", list.data);
}

} // namespace apifox
