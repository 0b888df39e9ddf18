#include "FBAlphaEmulator.h"

#include "DesktopWindows.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <spdlog/spdlog.h>

namespace {

constexpr std::int64_t kStillRunningMs = 400;
constexpr std::int64_t kWindowSettleMs = 2000;
constexpr std::int64_t kWindowPollMs = 200;
constexpr std::int64_t kWindowWatchSeconds = 4;
constexpr const char* kWindowClass = "FB Alpha";
// In the title while no game is loaded.
constexpr const char* kNoGameLoaded = "未载入";

} // namespace

bool FBAlphaEmulator::onLaunch(const std::wstring& romPath, helmkit::Process& process, int /*exeIndex*/)
{
    bool started = false;
    for (std::size_t i = 0; i < record.executes.size() && !started; ++i) {
        process = helmkit::Process();
        started = Emulator::onLaunch(romPath, process, static_cast<int>(i)) && !process.waitFor(kStillRunningMs);
        if (started)
            SPDLOG_INFO("launch success, emu {}, game {}", record.name, helmkit::wideToUtf8(romPath));
    }
    if (!started)
        process = helmkit::Process();
    bringLoadedGameToFront();
    return started;
}

void FBAlphaEmulator::bringLoadedGameToFront() const
{
    const std::int64_t start = helmkit::unixTime();
    helmkit::sleepMs(kWindowSettleMs);
    do {
        helmkit::sleepMs(kWindowPollMs);
        if (const desktop::WindowId window = desktop::findWindow(kWindowClass, {})) {
            if (desktop::windowTitle(window).find(kNoGameLoaded) == std::string::npos)
                desktop::bringToFront(window);
        }
    } while (helmkit::unixTime() - start < kWindowWatchSeconds);
}

std::wstring FBAlphaEmulator::romCopyPath(const std::wstring& romPath) const
{
    return helmkit::joinPath(helmkit::joinPath(installDir, L"roms"), helmkit::fileName(romPath));
}

bool FBAlphaEmulator::onLaunchBefore(const db::Game& /*game*/, const std::wstring& romPath)
{
    if (installDir.empty() || !helmkit::isPlainName(helmkit::fileName(romPath)))
        return false;
    const std::wstring copy = romCopyPath(romPath);
    helmkit::createDirectories(helmkit::parentPath(copy));
    SPDLOG_DEBUG("onLaunchBefore, copy {} to {}", helmkit::wideToUtf8(romPath), helmkit::wideToUtf8(copy));
    return helmkit::copyPath(romPath, copy, true);
}

bool FBAlphaEmulator::onExit(const db::Game& /*game*/, const std::wstring& romPath, int /*exitCode*/)
{
    helmkit::removePath(romCopyPath(romPath));
    return true;
}
