#pragma once

#include "Emulator.h"

// FB Alpha: finds its games in its own roms folder, ships several executables
// of which the first that keeps running is used, and is brought to the front
// once it shows a loaded game.
class FBAlphaEmulator : public Emulator {
public:
    using Emulator::Emulator;

    // Tries each executable in order; one counts as started when it still runs
    // 400 ms later or has ended by then with exit code 0 (its work done). Then
    // watches the window for about four seconds while the emulator runs. Fails
    // when none started (also when there is none), with the last executable's
    // reason.
    LaunchResult onLaunch(const std::wstring& romPath, helmkit::Process& process, int exeIndex) override;
    // Copies the ROM into <install folder>/roms.
    LaunchResult onLaunchBefore(const db::Game& game, const std::wstring& romPath) override;
    // Removes that copy.
    bool onExit(const db::Game& game, const std::wstring& romPath, int exitCode) override;

private:
    std::wstring romCopyPath(const std::wstring& romPath) const;
    void bringLoadedGameToFront(helmkit::Process& process) const;
};
