/*
 * Launches an emulator program from its library record. executablePath confines the record's
 * relative executable to the install folder worked out at construction. Launching, killing copies
 * and the cannot-open check all go through it and return early when it refuses. onLaunch turns the
 * ROM path into the form the program takes and builds the arguments from the record, then
 * launchWithParam starts the process in the install folder. The hooks before launch, after launch
 * and on exit each accept without doing anything.
 */
#include "Emulator.h"

#include "LaunchReasons.h"

#include "utils/EmulatorUtil.h"

#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <spdlog/spdlog.h>

#include <algorithm>

Emulator::Emulator(const db::Emulator& record)
    : record(record), installDir(EmulatorUtil::getEmuDir(static_cast<int>(record.emu_type), record.name))
{
}

LaunchResult Emulator::onLaunch(const std::wstring& romPath, helmkit::Process& process, int exeIndex)
{
    const std::optional<std::wstring> program = executablePath(exeIndex);
    if (!program)
        return launchreason::noExecutable();
    // An empty ROM path stays empty, as when the emulator starts without a game; any other path is
    // converted by pathForProgram for the chosen program.
    const std::wstring romArgument = romPath.empty() ? romPath : helmkit::pathForProgram(*program, romPath);
    return launchWithParam(romPath, process, exeIndex, EmulatorUtil::getLaunchParam(record, romArgument));
}

LaunchResult Emulator::launchWithParam(const std::wstring& /*romPath*/, helmkit::Process& process, int exeIndex,
                                       const std::vector<std::wstring>& arguments)
{
    const std::optional<std::wstring> program = executablePath(exeIndex);
    if (!program)
        return launchreason::noExecutable();
    std::vector<std::string> shown;
    for (const auto& argument : arguments)
        shown.push_back(helmkit::wideToUtf8(argument));
    SPDLOG_DEBUG("shellExe param {}", helmkit::join(shown, " "));
    // The working directory is the install folder made absolute, so relative paths used by the
    // emulator resolve inside it.
    if (!process.start(*program, arguments, helmkit::absolutePath(installDir)))
        return launchreason::startFailed(process, *program);
    return LaunchResult::done();
}

LaunchResult Emulator::onLaunchBefore(const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    return LaunchResult::done();
}

bool Emulator::onLaunchLater(helmkit::Process& /*process*/, const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    return true;
}

bool Emulator::onExit(const db::Game& /*game*/, const std::wstring& /*romPath*/, int /*exitCode*/)
{
    return true;
}

std::optional<std::wstring> Emulator::nameItCannotOpen(const std::wstring& romPath) const
{
    const std::optional<std::wstring> program = executablePath(0);
    if (!program)
        return std::nullopt;
    // The program's own absolute path is checked before the ROM path, and the first name reported
    // is returned.
    if (auto name = helmkit::nameProgramCannotOpen(*program, helmkit::absolutePath(*program)))
        return name;
    return helmkit::nameProgramCannotOpen(*program, romPath);
}

bool Emulator::killRunningExe(int exeIndex)
{
    const std::optional<std::wstring> program = executablePath(exeIndex);
    return program && helmkit::killProgramCopies(helmkit::absolutePath(*program));
}

void Emulator::uniqueConfigItems(std::vector<ConfigItem>& items)
{
    auto same = [](const ConfigItem& a, const ConfigItem& b) { return a.target == b.target && a.source == b.source; };
    // Brings the next equal item right behind each item, then drops the runs.
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
        const auto next = std::find_if(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, items.end(),
                                       [&](const ConfigItem& item) { return same(item, items[i]); });
        if (next != items.end() && next != items.begin() + static_cast<std::ptrdiff_t>(i) + 1)
            std::iter_swap(items.begin() + static_cast<std::ptrdiff_t>(i) + 1, next);
    }
    // Example with equal items A and A2: [A, B, A2] becomes [A, A2, B] after the loop, and
    // std::unique then leaves [A, B]. Only equal items made adjacent are dropped, so every equal
    // pair must be gathered first.
    items.erase(std::unique(items.begin(), items.end(), same), items.end());
}

std::optional<std::wstring> Emulator::executablePath(int exeIndex) const
{
    // A negative index and one past the end are both refused with a warning; for example, index 1
    // of a record with a single executable.
    if (exeIndex < 0 || static_cast<std::size_t>(exeIndex) >= record.executes.size()) {
        SPDLOG_WARN("emulator {} has no executable {}", record.name, exeIndex);
        return std::nullopt;
    }
    const std::wstring executable = helmkit::utf8ToWide(record.executes[static_cast<std::size_t>(exeIndex)]);
    std::optional<std::wstring> path =
        installDir.empty() ? std::nullopt : helmkit::confinedPath(installDir, executable);
    if (!path)
        SPDLOG_WARN("emulator {}: executable {} refused", record.name, record.executes[static_cast<std::size_t>(exeIndex)]);
    return path;
}
