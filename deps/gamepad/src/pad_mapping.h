#pragma once

#include <gamepad/gamepad.h>

#include <SDL.h>

namespace gamepad {

struct SdlLibrary;

// The controls of an open controller in the pad layout of PadState (the
// packet number stays 0).
PadState readPad(const SdlLibrary& sdl, SDL_GameController* controller);

} // namespace gamepad
