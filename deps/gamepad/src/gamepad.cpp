/*
 * Each public gamepad function forwards its arguments unchanged to the single Hub instance, so
 * every call reaches that same object.
 */
#include <gamepad/gamepad.h>

#include "hub.h"

namespace gamepad {

bool getState(int user, PadState* state)
{
    return Hub::instance().getState(user, state);
}

bool anyPadConnected()
{
    return Hub::instance().anyPadConnected();
}

bool setVibration(int user, std::uint16_t leftMotor, std::uint16_t rightMotor)
{
    return Hub::instance().setVibration(user, leftMotor, rightMotor);
}

std::vector<DeviceInfo> listDevices()
{
    return Hub::instance().listDevices();
}

} // namespace gamepad
