#include "utils/EmulatorUtil.h"

#include "Emulator.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/OvUtil.h"

#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <spdlog/spdlog.h>

#include <filesystem>

namespace {

constexpr std::int64_t kPauseAfterKillMs = 500;

// Whether a launch is under way, from its first step to its last; guarded by
// OvUtil::gameProcessMutex like the process it publishes.
bool launchUnderWay = false;

// Holds the one launch that may run at a time.
class LaunchClaim {
public:
    LaunchClaim()
    {
        std::lock_guard lock(OvUtil::gameProcessMutex);
        held_ = !launchUnderWay;
        launchUnderWay = true;
    }
    ~LaunchClaim()
    {
        if (!held_)
            return;
        std::lock_guard lock(OvUtil::gameProcessMutex);
        launchUnderWay = false;
    }
    LaunchClaim(const LaunchClaim&) = delete;
    LaunchClaim& operator=(const LaunchClaim&) = delete;

    bool held() const { return held_; }

private:
    bool held_ = false;
};

// Publishes the process as the running game for the object's lifetime, so that
// quitting the program can end it: from its start on, also while an after-start
// fix-up waits for its window.
class PublishedGame {
public:
    explicit PublishedGame(helmkit::Process& process)
    {
        std::lock_guard lock(OvUtil::gameProcessMutex);
        OvUtil::gameProcess = &process;
    }
    ~PublishedGame()
    {
        std::lock_guard lock(OvUtil::gameProcessMutex);
        OvUtil::gameProcess = nullptr;
    }
    PublishedGame(const PublishedGame&) = delete;
    PublishedGame& operator=(const PublishedGame&) = delete;
};

const char* controlModeName(int mode)
{
    switch (mode) {
    case CONTROL_AUTO:
        return "AUTO";
    case CONTROL_GAMEPAD:
        return "GAMEPAD";
    case CONTROL_KEYBOARD:
        return "KEYBOARD";
    default:
        return "";
    }
}

// Whether the file lies below the folder (links followed).
bool liesBelow(const std::string& folder, const std::wstring& file)
{
    namespace fs = std::filesystem;
    const fs::path relative =
        fs::path(helmkit::wideToUtf8(file)).lexically_normal().lexically_relative(fs::path(folder).lexically_normal());
    return !folder.empty() && !relative.empty() &&
           helmkit::confinedPath(helmkit::utf8ToWide(folder), helmkit::utf8ToWide(relative.string())).has_value();
}

// A launch whose Windows program would meet a name it cannot open: Wine would fail
// with error 123 and the program end at once without a word, so the user is told
// which name it is instead. True when the launch has to stop.
bool refuseName(const std::optional<std::wstring>& name)
{
    if (!name)
        return false;
    AppUtil2::error(EmulatorUtil::tr("Windows 程序无法打开名为“%1”的文件或文件夹，请改名后再试")
                        .arg(QString::fromStdWString(*name)));
    return true;
}

} // namespace

bool EmulatorUtil::launchGame(const db::Game& game, const std::wstring& romPath)
{
    const LaunchClaim claim;
    if (!claim.held()) {
        AppUtil2::warning(tr("请先关闭上个游戏"));
        return false;
    }
    if (game.emu_type != PC)
        return launchEmuGame(game, romPath);
    if (!liesBelow(game.save_menu, romPath)) {
        SPDLOG_WARN("game {}: program outside the game folder refused: {}", game.id, helmkit::wideToUtf8(romPath));
        return false;
    }
    return launchPcGame(romPath);
}

bool EmulatorUtil::launchEmuGame(const db::Game& game, const std::wstring& romPath)
{
    const std::shared_ptr<Emulator> emulator = Emulator::createByType(game.emu_type);
    if (!emulator || refuseName(emulator->nameItCannotOpen(romPath)))
        return false;
    const int mode = OvUtil::config->getControlMode();
    SPDLOG_INFO("control mode: {}", controlModeName(mode));
    if (emulator->killRunningExe(0))
        helmkit::sleepMs(kPauseAfterKillMs);
    if (!emulator->onCopyConfig(romPath, false, mode) || !emulator->onLaunchBefore(game, romPath))
        return false;
    helmkit::Process process;
    if (!emulator->onLaunch(romPath, process, 0))
        return false;
    {
        const PublishedGame published(process);
        if (!emulator->onLaunchLater(process, game, romPath))
            return false;
        process.wait();
    }
    const int exitCode = process.exitCode().value_or(0);
    emulator->onCopyConfig(romPath, true, mode);
    return emulator->onExit(game, romPath, exitCode);
}

bool EmulatorUtil::launchPcGame(const std::wstring& exePath)
{
    const std::wstring program = helmkit::absolutePath(exePath);
    if (refuseName(helmkit::nameProgramCannotOpen(program, program)))
        return false;
    helmkit::killProgramCopies(program);
    helmkit::Process process;
    if (!process.start(program, {}, helmkit::parentPath(program)))
        return false;
    const PublishedGame published(process);
    process.wait();
    return true;
}

bool EmulatorUtil::isEmuInstalled(int type, db::Emulator* out)
{
    db::Emulator row;
    if (!DbUtil::getEmulatorByType(type, row))
        return false;
    if (out)
        *out = row;
    return row.installed;
}
