#pragma once

#include <gamepad/gamepad.h>

#include <SDL.h>

namespace gamepad {

// The model identifier in the form Windows gives it: Data1 = productId << 16 |
// vendorId, Data4 = 0, 0, 'P', 'I', 'D', 'V', 'I', 'D'.
Guid productGuid(std::uint16_t vendorId, std::uint16_t productId);

// The identifier of one attachment: Data1 is the controller library's instance
// number (never reused while the process runs), Data2 and Data3 the vendor and
// product ids, Data4 the first eight bytes of the library's device GUID (bus and
// name checksum), so that it is never all zero.
Guid instanceGuid(SDL_JoystickID instance, std::uint16_t vendorId, std::uint16_t productId,
                  const SDL_JoystickGUID& deviceGuid);

// Xbox 360 and Xbox One style pads, and any device of Microsoft's.
bool isXInputKind(SDL_GameControllerType type, std::uint16_t vendorId);

} // namespace gamepad
