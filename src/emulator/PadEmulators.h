#pragma once

#include "Emulator.h"

#include <optional>
#include <string>

// Emulators that are told before every game which attached pads to use: the
// pads of the XInput kind, in the order they were attached, are written into
// the file named by the first key configuration item's target (in the install
// folder), after the user's configuration was copied there. When that item is
// missing the launch goes on without it.
class PadEmulator : public Emulator {
public:
    using Emulator::Emulator;

protected:
    // installDir joined with the first key configuration item's target as
    // stored; empty, with a warning, when there is none or it would lie outside
    // the install folder.
    std::optional<std::wstring> padConfigFile() const;
};

// FCEUX: the instance GUIDs of up to four pads in its own configuration file.
class FceuxPadEmulator : public PadEmulator {
public:
    using PadEmulator::PadEmulator;
    LaunchResult onLaunchBefore(const db::Game& game, const std::wstring& romPath) override;
};

// Fusion: joystick assignments in an INI file, for exactly one or two pads.
class FusionPadEmulator : public PadEmulator {
public:
    using PadEmulator::PadEmulator;
    LaunchResult onLaunchBefore(const db::Game& game, const std::wstring& romPath) override;
};

// Project64: the pads' GUIDs in an INI file, for exactly one or two pads.
class Project64PadEmulator : public PadEmulator {
public:
    using PadEmulator::PadEmulator;
    LaunchResult onLaunchBefore(const db::Game& game, const std::wstring& romPath) override;
};
