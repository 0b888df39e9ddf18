/*
 * Reads the emulator catalogue. from_json fills one emulator member by member.
 * readEmulatorCatalogue walks an object of platform arrays into a local map and moves it into the
 * caller's only after the loop. A throw while reading therefore leaves the caller's catalogue
 * untouched.
 */
#include "utils/web/apifox/Emulator.h"

#include "utils/web/apifox/Readers.h"

#include <algorithm>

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
    // The bound holds for the catalogue as a whole: its emulators, and its platforms
    // without one.
    EmulatorCatalogue read;
    // room is what remains of kMaxListEntries and is handed to readList for each platform.
    std::size_t room = kMaxListEntries;
    for (const auto& [name, emulators] : j.items()) {
        // With room used up and platforms left, entriesToRead gets the member count and the
        // platforms read so far, and reading ends.
        if (room == 0) {
            entriesToRead(j.size(), read.size());
            break;
        }
        auto& list = read[name];
        readList(emulators, list, room);
        // An empty platform still costs one. Starting from room 10, a platform of 3 leaves 7 and
        // an empty one then leaves 6.
        room -= std::max<std::size_t>(list.size(), 1);
    }
    catalogue = std::move(read);
}

} // namespace apifox
