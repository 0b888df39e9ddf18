#pragma once

#include "Emulator.h"

// DeSmuME shows a dialog at its start; it is closed with Escape. The dialog is
// the started program's window with the dialog's title.
class NdsEmulator : public Emulator {
public:
    using Emulator::Emulator;

    // Waits for the dialog while the emulator runs (startwatch::kLimit at most);
    // the launch goes on whether it appeared or not.
    bool onLaunchLater(helmkit::Process& process, const db::Game& game, const std::wstring& romPath) override;
};
