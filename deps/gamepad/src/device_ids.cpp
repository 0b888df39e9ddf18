/*
 * Builds the Windows-style model and attachment identifiers of a controller, and decides whether
 * it counts as an XInput kind.
 */
#include "device_ids.h"

#include <algorithm>

namespace gamepad {

namespace {
constexpr std::uint16_t kMicrosoftVendorId = 0x045E;
}

Guid productGuid(std::uint16_t vendorId, std::uint16_t productId)
{
    Guid guid;
    // Vendor 0x1234 and product 0x5678 give 0x56781234.
    guid.Data1 = std::uint32_t(productId) << 16 | vendorId;
    const char tag[] = "PIDVID";
    // Only the six letters go into Data4[2..7]; the first two bytes stay zero.
    std::copy(tag, tag + 6, guid.Data4 + 2);
    return guid;
}

Guid instanceGuid(SDL_JoystickID instance, std::uint16_t vendorId, std::uint16_t productId,
                  const SDL_JoystickGUID& deviceGuid)
{
    Guid guid;
    guid.Data1 = std::uint32_t(instance);
    guid.Data2 = vendorId;
    guid.Data3 = productId;
    std::copy(deviceGuid.data, deviceGuid.data + 8, guid.Data4);
    return guid;
}

bool isXInputKind(SDL_GameControllerType type, std::uint16_t vendorId)
{
    return type == SDL_CONTROLLER_TYPE_XBOX360 || type == SDL_CONTROLLER_TYPE_XBOXONE
        || vendorId == kMicrosoftVendorId;
}

} // namespace gamepad
