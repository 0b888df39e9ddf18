/*
 * Fills the device list from gamepad::listDevices() and answers queries by position in it;
 * instanceGuid copies a device's GUID field by field into the Windows layout, and guidString
 * formats that copy, so both yield zeros for an index out of range.
 */
#include "GamepadEnumerator.h"

#include <cstdio>
#include <cstring>

int GamepadEnumerator::init(bool xinputOnly)
{
    xinputOnly_ = xinputOnly;
    for (gamepad::DeviceInfo& device : gamepad::listDevices()) {
        // Without xinputOnly every listed device is kept; with it, only those whose xinputKind is
        // set.
        if (!xinputOnly_ || device.xinputKind)
            devices_.push_back(std::move(device));
    }
    return 0;
}

int GamepadEnumerator::count() const
{
    return static_cast<int>(devices_.size());
}

GUID GamepadEnumerator::instanceGuid(int index) const
{
    GUID guid{};
    if (index < 0 || index >= count())
        return guid;
    const gamepad::Guid& source = devices_[static_cast<std::size_t>(index)].instanceGuid;
    guid.Data1 = source.Data1;
    guid.Data2 = source.Data2;
    guid.Data3 = source.Data3;
    std::memcpy(guid.Data4, source.Data4, sizeof guid.Data4);
    return guid;
}

std::string GamepadEnumerator::guidString(int index) const
{
    const GUID g = instanceGuid(index);
    // 36 characters plus the terminating null: 8, 4, 4, 4 and 12 hex digits with four hyphens.
    char text[37];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", static_cast<unsigned>(g.Data1),
                  static_cast<unsigned>(g.Data2), static_cast<unsigned>(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2],
                  g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}
