#pragma once

#include <SDL.h>

namespace gamepad {

// The SDL functions the hub calls, from SDL2 loaded when the hub first starts
// rather than with the program: SDL2 and the sound and video libraries it pulls
// in would lengthen every start, while only the gamepads need them.
struct SdlLibrary {
    decltype(&SDL_SetHint) setHint;
    decltype(&SDL_InitSubSystem) initSubSystem;
    decltype(&SDL_QuitSubSystem) quitSubSystem;
    decltype(&SDL_PumpEvents) pumpEvents;
    decltype(&SDL_PeepEvents) peepEvents;
    decltype(&SDL_NumJoysticks) numJoysticks;
    decltype(&SDL_JoystickGetDeviceInstanceID) joystickGetDeviceInstanceID;
    decltype(&SDL_JoystickGetDeviceVendor) joystickGetDeviceVendor;
    decltype(&SDL_JoystickGetDeviceProduct) joystickGetDeviceProduct;
    decltype(&SDL_JoystickGetDeviceGUID) joystickGetDeviceGUID;
    decltype(&SDL_JoystickNameForIndex) joystickNameForIndex;
    decltype(&SDL_IsGameController) isGameController;
    decltype(&SDL_GameControllerTypeForIndex) gameControllerTypeForIndex;
    decltype(&SDL_GameControllerOpen) gameControllerOpen;
    decltype(&SDL_GameControllerClose) gameControllerClose;
    decltype(&SDL_GameControllerGetButton) gameControllerGetButton;
    decltype(&SDL_GameControllerGetAxis) gameControllerGetAxis;
    decltype(&SDL_GameControllerRumble) gameControllerRumble;
    // Frees what SDL keeps for the calling thread (its last error among it): SDL
    // frees it by itself only for the threads it started.
    decltype(&SDL_TLSCleanup) tlsCleanup;
};

// Loads SDL2 on the first call (thread-safe) and keeps it for the process; null
// when the library or one of its functions cannot be found (then no pad shows).
const SdlLibrary* sdlLibrary();

} // namespace gamepad
