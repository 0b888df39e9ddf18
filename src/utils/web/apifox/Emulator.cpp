#include "utils/web/apifox/Emulator.h"

#include "utils/web/apifox/Readers.h"

namespace apifox {

void from_json(const nlohmann::json& j, EmulatorBase& emulator)
{
    readMember(j, "configtype", emulator.configtype);
    readMember(j, "dependencies", emulator.dependencies);
    readMember(j, "description", emulator.description);
    readMember(j, "downloadurl", emulator.downloadurl);
    readMember(j, "emulatorid", emulator.emulatorid);
    readMember(j, "emulatortype", emulator.emulatortype);
    readMember(j, "execute", emulator.execute);
    readMember(j, "executeparam", emulator.executeparam);
    readMember(j, "keyconfig", emulator.keyconfig);
    readMember(j, "name", emulator.name);
    readMember(j, "setconfig", emulator.setconfig);
    readMember(j, "system", emulator.system);
    readMember(j, "updatetime", emulator.updatetime);
    readMember(j, "version", emulator.version);
}

void readEmulatorCatalogue(const nlohmann::json& j, EmulatorCatalogue& catalogue)
{
    if (!j.is_object()) {
        throwWrongType(j, "object");
    }
    EmulatorCatalogue read;
    for (const auto& [name, emulators] : j.items()) {
        readValue(emulators, read[name]);
    }
    catalogue = std::move(read);
}

} // namespace apifox
