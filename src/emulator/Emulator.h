#pragma once

#include "emulator/ConfigItem.h"
#include "utils/LaunchResult.h"
#include "db/Emulator.h"
#include "db/Game.h"

#include <helmkit/process.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The adapter for one installed emulator: installs the user's key and pad
// configuration before a run, starts the emulator and copies the configuration
// back afterwards. Made for one launch (or one run from the settings) and
// released after it; never shared between threads.
//
// A launch calls, in this order: killRunningExe(0), onCopyConfig importing,
// onLaunchBefore, onLaunch(0), onLaunchLater, waits for the process,
// onCopyConfig exporting, onExit. Each step that fails stops the launch; the
// steps that can fail for a reason the user has to know return it (LaunchResult).
class Emulator {
public:
    explicit Emulator(const db::Emulator& record);
    virtual ~Emulator() = default;

    // The adapter class that the emulator needs.
    static std::shared_ptr<Emulator> create(const db::Emulator& row);
    // The adapter for the platform's first emulator row; empty when there is none.
    static std::shared_ptr<Emulator> createByType(int type);

    // Starts the executable with the parameters of the launch template; a Windows
    // emulator gets the ROM path in the form Windows programs take (Z:\...).
    virtual LaunchResult onLaunch(const std::wstring& romPath, helmkit::Process& process, int exeIndex);
    // Starts executable exeIndex (relative to the install folder, and refused
    // when it would lie outside it) in the install folder with the arguments.
    // Fails, saying why, when there is no such executable or it cannot be started.
    virtual LaunchResult launchWithParam(const std::wstring& romPath, helmkit::Process& process, int exeIndex,
                                 const std::vector<std::wstring>& arguments);
    // Copies the configuration of the control mode in (or back with exportBack).
    // Skipped items and failed copies do not fail it.
    virtual bool onCopyConfig(const std::wstring& romPath, bool exportBack, int controlMode);
    virtual LaunchResult onLaunchBefore(const db::Game& game, const std::wstring& romPath);
    // Runs after a successful start.
    virtual bool onLaunchLater(helmkit::Process& process, const db::Game& game, const std::wstring& romPath);
    // Runs after the process ended and the configuration was copied back; its
    // result is the launch's result.
    virtual bool onExit(const db::Game& game, const std::wstring& romPath, int exitCode);

    // When the emulator is a Windows program: the first name along its first
    // executable's path or the ROM path that it cannot open
    // (helmkit::nameProgramCannotOpen); empty otherwise.
    std::optional<std::wstring> nameItCannotOpen(const std::wstring& romPath) const;

    // Ends this user's processes running executable exeIndex of this install
    // folder; true when one was ended.
    bool killRunningExe(int exeIndex);

    // Keeps the first of every group of items with equal source and target.
    static void uniqueConfigItems(std::vector<ConfigItem>& items);

    const db::Emulator record;
    const std::wstring installDir;

protected:
    // The full path of executable exeIndex; empty when there is none or it
    // would lie outside the install folder.
    std::optional<std::wstring> executablePath(int exeIndex) const;
};
