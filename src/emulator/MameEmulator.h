#pragma once

#include "FBAlphaEmulator.h"

// The MAME builds: run like FB Alpha, and their console window (titled with
// the executable's path) is minimised while the game starts.
class MameEmulator : public FBAlphaEmulator {
public:
    using FBAlphaEmulator::FBAlphaEmulator;

    // Waits for the console window while the emulator runs (startwatch::kLimit at
    // most), then keeps it minimised for five seconds.
    bool onLaunchLater(helmkit::Process& process, const db::Game& game, const std::wstring& romPath) override;
};
