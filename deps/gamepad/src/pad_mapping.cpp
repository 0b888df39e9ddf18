/*
 * Converts one open game controller's buttons, triggers and sticks into a PadState. readPad sets a
 * bit for each pressed button in kButtonBits and scales the triggers to 0..255. It flips the Y
 * axes so that up is positive and passes the X axes through unchanged.
 */
#include "pad_mapping.h"

#include "sdl_library.h"

#include <algorithm>

namespace gamepad {

namespace {

// Pairs an SDL button with the PadState buttons bit it sets.
struct ButtonBit {
    SDL_GameControllerButton button;
    std::uint16_t bit;
};

// The guide button and the extra buttons of some pads have no place in the layout.
constexpr ButtonBit kButtonBits[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, DPAD_UP},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, DPAD_DOWN},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, DPAD_LEFT},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, DPAD_RIGHT},
    {SDL_CONTROLLER_BUTTON_START, START},
    {SDL_CONTROLLER_BUTTON_BACK, BACK},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, LEFT_THUMB},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, RIGHT_THUMB},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, LEFT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, RIGHT_SHOULDER},
    {SDL_CONTROLLER_BUTTON_A, A},
    {SDL_CONTROLLER_BUTTON_B, B},
    {SDL_CONTROLLER_BUTTON_X, X},
    {SDL_CONTROLLER_BUTTON_Y, Y},
};

// Triggers arrive as 0..32767.
std::uint8_t triggerValue(Sint16 value)
{
    // A negative reading counts as released.
    const int clamped = std::max<int>(value, 0);
    // Rounds to the nearest value: 32767 gives 255, 16384 gives (4177920+16383)/32767 = 128, and 0
    // gives 0.
    return std::uint8_t((clamped * 255 + 16383) / 32767);
}

// The library's Y axes grow downwards; the pad layout's grow upwards.
std::int16_t upwards(Sint16 value)
{
    // The negation is done in int, so -32768 becomes 32768 and is clamped to 32767, while 32767
    // becomes -32767.
    return std::int16_t(std::min(-int(value), 32767));
}

} // namespace

PadState readPad(const SdlLibrary& sdl, SDL_GameController* controller)
{
    PadState state;
    for (const ButtonBit& entry : kButtonBits) {
        // Buttons not in the table stay 0.
        if (sdl.gameControllerGetButton(controller, entry.button))
            state.buttons |= entry.bit;
    }
    state.leftTrigger = triggerValue(sdl.gameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.rightTrigger = triggerValue(sdl.gameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state.thumbLX = sdl.gameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    state.thumbLY = upwards(sdl.gameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    state.thumbRX = sdl.gameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    state.thumbRY = upwards(sdl.gameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return state;
}

} // namespace gamepad
