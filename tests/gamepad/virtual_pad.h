#pragma once

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

namespace testsupport {

// A controller that SDL makes up: attached on construction (with its triggers
// released), detached on destruction. Its controls follow the game-controller
// layout (button and axis numbers of SDL_GameControllerButton/Axis).
class VirtualPad {
public:
    struct Model {
        std::uint16_t vendorId = 0x045E;
        std::uint16_t productId = 0x028E;
        std::string name = "Virtual pad";
        SDL_JoystickType type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    };

    VirtualPad();
    explicit VirtualPad(const Model& model);
    ~VirtualPad();
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    void setButton(SDL_GameControllerButton button, bool down);
    void setAxis(SDL_GameControllerAxis axis, Sint16 value);

    // The motor speeds last asked of the pad (low and high frequency), 0 and 0
    // before any request.
    std::pair<Uint16, Uint16> rumble() const;

private:
    static int SDLCALL onRumble(void* self, Uint16 low, Uint16 high);

    SDL_JoystickID id = -1;
    SDL_Joystick* joystick = nullptr;
    std::atomic<Uint32> lastRumble{0};
};

} // namespace testsupport
