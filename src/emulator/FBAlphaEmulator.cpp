/*
 * Runs FB Alpha, which loads games from its own roms folder. onLaunchBefore copies the ROM there,
 * and onExit removes that copy after the run. onLaunch tries the executables in order until one
 * counts as started. It then watches for the emulator's window and raises it once the title shows
 * a loaded game.
 */
#include "FBAlphaEmulator.h"

#include "DesktopWindows.h"
#include "LaunchReasons.h"
#include "utils/EmulatorUtil.h"
#include "utils/SystemErrors.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <spdlog/spdlog.h>

#include <chrono>

namespace {

// These times work together: 400 ms to see whether a fresh process already ended, and a 2 s settle
// before the window is looked at. After that the window is polled every 200 ms. The 4 s watch is
// counted from before the settle, so about 2 s of polling remain, roughly ten polls.
constexpr std::int64_t kStillRunningMs = 400;
constexpr std::int64_t kWindowSettleMs = 2000;
constexpr std::int64_t kWindowPollMs = 200;
constexpr auto kWindowWatch = std::chrono::seconds(4);
constexpr const char* kWindowClass = "FB Alpha";
// In the title while no game is loaded.
constexpr const char* kNoGameLoaded = "未载入";

} // namespace

LaunchResult FBAlphaEmulator::onLaunch(const std::wstring& romPath, helmkit::Process& process, int /*exeIndex*/)
{
    // The initial result is the one returned when record.executes is empty.
    LaunchResult result = launchreason::noExecutable();
    // The caller's exeIndex is ignored; i walks all executables while the result is still failing.
    for (std::size_t i = 0; i < record.executes.size() && !result; ++i) {
        // process is reset before each try, so a failed executable leaves no handle behind for the
        // next one.
        process = helmkit::Process();
        result = Emulator::onLaunch(romPath, process, static_cast<int>(i));
        // One that ended at once with an error could not run, and the next is tried;
        // one that ended with 0 did what it was started for.
        if (result && process.waitFor(kStillRunningMs)) {
            // A missing exit code counts as 0, so that case is treated as success.
            if (const int exitCode = process.exitCode().value_or(0); exitCode != 0)
                result = launchreason::endedAtOnce(exitCode);
        }
        if (result)
            SPDLOG_INFO("launch success, emu {}, game {}", record.name, helmkit::wideToUtf8(romPath));
    }
    if (!result) {
        // On total failure the process is cleared, and the last executable's reason is returned.
        process = helmkit::Process();
        return result;
    }
    bringLoadedGameToFront(process);
    return result;
}

void FBAlphaEmulator::bringLoadedGameToFront(helmkit::Process& process) const
{
    // Watched while the emulator runs only: a game that is over holds up nothing.
    const auto watchEnd = std::chrono::steady_clock::now() + kWindowWatch;
    // Returns early when the emulator ends during the settle or during any poll, so a short-lived
    // run is not held up.
    if (process.waitFor(kWindowSettleMs))
        return;
    while (std::chrono::steady_clock::now() < watchEnd) {
        if (process.waitFor(kWindowPollMs))
            return;
        // The window is found by class each poll. It is raised only while its title lacks the
        // no-game marker, which can happen on several polls in a row.
        if (const desktop::WindowId window = desktop::findWindow(kWindowClass, {})) {
            if (desktop::windowTitle(window).find(kNoGameLoaded) == std::string::npos)
                desktop::bringToFront(window);
        }
    }
}

std::wstring FBAlphaEmulator::romCopyPath(const std::wstring& romPath) const
{
    // The copy keeps the ROM's file name, for example <install>/roms/game.zip.
    return helmkit::joinPath(helmkit::joinPath(installDir, L"roms"), helmkit::fileName(romPath));
}

LaunchResult FBAlphaEmulator::onLaunchBefore(const db::Game& /*game*/, const std::wstring& romPath)
{
    // Without an install folder there is no roms folder, so the launch fails as having no
    // executable.
    if (installDir.empty())
        return launchreason::noExecutable();
    const std::wstring copy = romCopyPath(romPath);
    // The name check comes before anything touches the disk, so a ROM whose file name is not plain
    // fails without any copy.
    if (!helmkit::isPlainName(helmkit::fileName(romPath)))
        return LaunchResult::failed(EmulatorUtil::tr("无法把游戏文件复制到模拟器的文件夹"));
    const std::wstring folder = helmkit::parentPath(copy);
    int error = 0;
    SPDLOG_DEBUG("onLaunchBefore, copy {} to {}", helmkit::wideToUtf8(romPath), helmkit::wideToUtf8(copy));
    // error holds the system code of whichever step failed, and copyFailureWords turns it into the
    // reason in the message.
    if (!helmkit::createDirectories(folder, &error) || !helmkit::copyPath(romPath, copy, true, &error)) {
        return LaunchResult::failed(EmulatorUtil::tr("无法把游戏文件复制到模拟器的文件夹（%3）：%1 → %2")
                                        .arg(QString::fromStdWString(romPath), QString::fromStdWString(folder),
                                             copyFailureWords(romPath, error)));
    }
    return LaunchResult::done();
}

bool FBAlphaEmulator::onExit(const db::Game& /*game*/, const std::wstring& romPath, int /*exitCode*/)
{
    // The removal's result is ignored, and onExit always reports success.
    helmkit::removePath(romCopyPath(romPath));
    return true;
}
