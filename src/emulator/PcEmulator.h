#pragma once

#include "Emulator.h"

// A PC game's runner: the game keeps its own settings, nothing is copied.
class PcEmulator : public Emulator {
public:
    using Emulator::Emulator;

    bool onCopyConfig(const std::wstring& /*romPath*/, bool /*exportBack*/, int /*controlMode*/) override
    {
        return true;
    }
};
