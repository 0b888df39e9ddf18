/*
 * Writes the attached pads into each emulator's own configuration file before a game starts. Each
 * onLaunchBefore first asks padConfigFile for that file and returns done, with nothing changed,
 * when there is none, so a missing or bad key configuration never stops a launch.
 */
#include "PadEmulators.h"

#include "FceuxConfig.h"
#include "GamepadEnumerator.h"

#include <helmkit/ini.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <mutex>

std::optional<std::wstring> PadEmulator::padConfigFile() const
{
    std::vector<ConfigItem> items;
    // Malformed JSON in key_configs leaves items empty, which ends in the warning below instead of
    // an exception.
    try {
        items = nlohmann::json::parse(record.key_configs).get<std::vector<ConfigItem>>();
    } catch (const nlohmann::json::exception&) {
    }
    std::optional<std::wstring> path;
    if (!items.empty() && !installDir.empty())
        path = helmkit::confinedPath(installDir, helmkit::utf8ToWide(items.front().target));
    if (!path)
        SPDLOG_WARN("emulator {}: no pad configuration file, pads left as they are", record.name);
    return path;
}

LaunchResult FceuxPadEmulator::onLaunchBefore(const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    const std::optional<std::wstring> file = padConfigFile();
    if (!file)
        return LaunchResult::done();
    GamepadEnumerator pads;
    pads.init(true);
    // The lock is held across load, the static setPadGuid calls and save, so two launches cannot
    // interleave their changes to the shared options or the file.
    std::scoped_lock lock(FceuxConfig::optionMutex());
    FceuxConfig config;
    config.load(*file, fceuxOptionTable);
    // Pads past kFceuxPadCount get no slot: with more attached, only the first kFceuxPadCount are
    // written.
    for (int pad = 0; pad < std::min(pads.count(), kFceuxPadCount); ++pad)
        FceuxConfig::setPadGuid(pads.instanceGuid(pad), pad);
    config.save(*file, fceuxOptionTable);
    return LaunchResult::done();
}

LaunchResult FusionPadEmulator::onLaunchBefore(const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    const std::optional<std::wstring> file = padConfigFile();
    if (!file)
        return LaunchResult::done();
    GamepadEnumerator pads;
    pads.init(true);
    // Only one or two pads change the file: one pad writes Joystick1Using, two also write
    // Joystick2Using; none, or three and more, leave it as it was.
    if (pads.count() == 1 || pads.count() == 2)
        helmkit::iniWriteString(L"", L"Joystick1Using", L"2", *file);
    if (pads.count() == 2)
        helmkit::iniWriteString(L"", L"Joystick2Using", L"3", *file);
    return LaunchResult::done();
}

LaunchResult Project64PadEmulator::onLaunchBefore(const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    const std::optional<std::wstring> file = padConfigFile();
    if (!file)
        return LaunchResult::done();
    GamepadEnumerator pads;
    pads.init(true);
    if (pads.count() != 1 && pads.count() != 2)
        return LaunchResult::done();
    for (int pad = 0; pad < pads.count(); ++pad) {
        helmkit::iniWriteString(L"DirectInput-Controller " + std::to_wstring(pad), L"GUID",
                                helmkit::utf8ToWide(pads.guidString(pad)), *file);
    }
    return LaunchResult::done();
}
