/*
 * Creates and removes SDL virtual joysticks for tests, sets their buttons and axes, and keeps the
 * last rumble request. The constructor attaches a device described by the Model, opens it and
 * records its instance id. The destructor closes it and then finds the device's current index
 * again from that id, because device indices can shift as other devices come and go.
 */
#include "virtual_pad.h"

#include <gamepad/gamepad.h>

#include <stdexcept>

namespace testsupport {

namespace {

// Scans the attached devices for the instance id and returns -1 when none has it.
int deviceIndexOf(SDL_JoystickID id)
{
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
        if (SDL_JoystickGetDeviceInstanceID(index) == id)
            return index;
    }
    return -1;
}

} // namespace

VirtualPad::VirtualPad()
    : VirtualPad(Model{})
{
}

VirtualPad::VirtualPad(const Model& model)
{
    // The back-end initialises SDL's controller subsystems on first use.
    gamepad::listDevices();

    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = Uint16(model.type);
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    // Buttons 0 through DPAD_RIGHT of the game-controller layout. The masks below mark each of
    // these, and every axis, as present.
    desc.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    desc.vendor_id = model.vendorId;
    desc.product_id = model.productId;
    desc.button_mask = (1u << desc.nbuttons) - 1;
    desc.axis_mask = (1u << desc.naxes) - 1;
    desc.name = model.name.c_str();
    // Lets the static rumble callback find this object. Copying is deleted, so the pointer stays
    // tied to one object.
    desc.userdata = this;
    desc.Rumble = &VirtualPad::onRumble;

    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0)
        throw std::runtime_error(SDL_GetError());
    id = SDL_JoystickGetDeviceInstanceID(index);
    joystick = SDL_JoystickOpen(index);
    if (!joystick)
        throw std::runtime_error(SDL_GetError());
    // Triggers rest at the axis minimum, so a fresh pad reads as released rather than half pulled
    // at 0.
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
    setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
}

VirtualPad::~VirtualPad()
{
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(deviceIndexOf(id));
}

void VirtualPad::setButton(SDL_GameControllerButton button, bool down)
{
    SDL_JoystickSetVirtualButton(joystick, button, down ? SDL_PRESSED : SDL_RELEASED);
}

void VirtualPad::setAxis(SDL_GameControllerAxis axis, Sint16 value)
{
    SDL_JoystickSetVirtualAxis(joystick, axis, value);
}

std::pair<Uint16, Uint16> VirtualPad::rumble() const
{
    const Uint32 value = lastRumble;
    // The low-frequency speed sits in the upper 16 bits and the high one in the lower:
    // onRumble(0x1234, 0x5678) stores 0x12345678, which reads back as {0x1234, 0x5678}.
    return {Uint16(value >> 16), Uint16(value & 0xFFFF)};
}

int VirtualPad::onRumble(void* self, Uint16 low, Uint16 high)
{
    static_cast<VirtualPad*>(self)->lastRumble = Uint32(low) << 16 | high;
    return 0;
}

} // namespace testsupport
