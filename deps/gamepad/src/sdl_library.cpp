#include "sdl_library.h"

#include <dlfcn.h>

#include <cstdio>
#include <optional>

namespace gamepad {

namespace {

// The runtime name of SDL2 (its soname), as the program would have linked it.
constexpr const char* kLibraryName = "libSDL2-2.0.so.0";

template <typename Function>
bool resolve(void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(::dlsym(handle, name));
    if (function == nullptr)
        std::fprintf(stderr, "gamepad: %s missing from %s\n", name, kLibraryName);
    return function != nullptr;
}

std::optional<SdlLibrary> load()
{
    // Never closed: SDL keeps threads and handlers of its own.
    void* handle = ::dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "gamepad: %s\n", ::dlerror());
        return std::nullopt;
    }
    SdlLibrary sdl{};
    const bool complete = resolve(handle, "SDL_SetHint", sdl.setHint)
                          && resolve(handle, "SDL_InitSubSystem", sdl.initSubSystem)
                          && resolve(handle, "SDL_QuitSubSystem", sdl.quitSubSystem)
                          && resolve(handle, "SDL_PumpEvents", sdl.pumpEvents)
                          && resolve(handle, "SDL_PeepEvents", sdl.peepEvents)
                          && resolve(handle, "SDL_NumJoysticks", sdl.numJoysticks)
                          && resolve(handle, "SDL_JoystickGetDeviceInstanceID", sdl.joystickGetDeviceInstanceID)
                          && resolve(handle, "SDL_JoystickGetDeviceVendor", sdl.joystickGetDeviceVendor)
                          && resolve(handle, "SDL_JoystickGetDeviceProduct", sdl.joystickGetDeviceProduct)
                          && resolve(handle, "SDL_JoystickGetDeviceGUID", sdl.joystickGetDeviceGUID)
                          && resolve(handle, "SDL_JoystickNameForIndex", sdl.joystickNameForIndex)
                          && resolve(handle, "SDL_IsGameController", sdl.isGameController)
                          && resolve(handle, "SDL_GameControllerTypeForIndex", sdl.gameControllerTypeForIndex)
                          && resolve(handle, "SDL_GameControllerOpen", sdl.gameControllerOpen)
                          && resolve(handle, "SDL_GameControllerClose", sdl.gameControllerClose)
                          && resolve(handle, "SDL_GameControllerGetButton", sdl.gameControllerGetButton)
                          && resolve(handle, "SDL_GameControllerGetAxis", sdl.gameControllerGetAxis)
                          && resolve(handle, "SDL_GameControllerRumble", sdl.gameControllerRumble);
    if (!complete)
        return std::nullopt;
    return sdl;
}

} // namespace

const SdlLibrary* sdlLibrary()
{
    static const std::optional<SdlLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace gamepad
