/*
 * Loads SDL2 at run time and resolves the functions the hub calls into an SdlLibrary. load() runs
 * once, through the static in sdlLibrary(). It either fills every pointer or prints the loader's
 * error and returns nothing, and its result lives until the process ends.
 */
#include "sdl_library.h"

#include <helmkit/runtime_library.h>

#include <cstdio>
#include <optional>

namespace gamepad {

namespace {

// The runtime name of SDL2 (its soname), as the program would have linked it.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

std::optional<SdlLibrary> load()
{
    // Never closed: SDL keeps threads and handlers of its own.
    helmkit::RuntimeLibrary library(kLibraryName);
    // Value-initialised, so unresolved pointers stay null, though a partial result is never
    // returned.
    SdlLibrary sdl{};
    // The chain stops at the first function not found, so error() describes that failure. One
    // missing function disables the whole library instead of leaving a null pointer to call.
    const bool complete = library.loaded() && library.resolve("SDL_SetHint", sdl.setHint)
                          && library.resolve("SDL_InitSubSystem", sdl.initSubSystem)
                          && library.resolve("SDL_QuitSubSystem", sdl.quitSubSystem)
                          && library.resolve("SDL_PumpEvents", sdl.pumpEvents)
                          && library.resolve("SDL_PeepEvents", sdl.peepEvents)
                          && library.resolve("SDL_NumJoysticks", sdl.numJoysticks)
                          && library.resolve("SDL_JoystickGetDeviceInstanceID", sdl.joystickGetDeviceInstanceID)
                          && library.resolve("SDL_JoystickGetDeviceVendor", sdl.joystickGetDeviceVendor)
                          && library.resolve("SDL_JoystickGetDeviceProduct", sdl.joystickGetDeviceProduct)
                          && library.resolve("SDL_JoystickGetDeviceGUID", sdl.joystickGetDeviceGUID)
                          && library.resolve("SDL_JoystickNameForIndex", sdl.joystickNameForIndex)
                          && library.resolve("SDL_IsGameController", sdl.isGameController)
                          && library.resolve("SDL_GameControllerTypeForIndex", sdl.gameControllerTypeForIndex)
                          && library.resolve("SDL_GameControllerOpen", sdl.gameControllerOpen)
                          && library.resolve("SDL_GameControllerClose", sdl.gameControllerClose)
                          && library.resolve("SDL_GameControllerGetButton", sdl.gameControllerGetButton)
                          && library.resolve("SDL_GameControllerGetAxis", sdl.gameControllerGetAxis)
                          && library.resolve("SDL_GameControllerRumble", sdl.gameControllerRumble)
                          && library.resolve("SDL_TLSCleanup", sdl.tlsCleanup);
    if (!complete) {
        // One line on stderr, prefixed with "gamepad:".
        std::fprintf(stderr, "gamepad: %s\n", library.error().c_str());
        return std::nullopt;
    }
    return sdl;
}

} // namespace

const SdlLibrary* sdlLibrary()
{
    // A function-local static: concurrent first calls wait for the single load, and a failed load
    // is never retried.
    static const std::optional<SdlLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace gamepad
