#include "utils/EmulatorUtil.h"

#include "Emulator.h"
#include "LaunchReasons.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"

#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <spdlog/spdlog.h>

#include <chrono>
#include <filesystem>

namespace {

constexpr std::int64_t kPauseAfterKillMs = 500;
// A program that ends with an error within this time of its start could not run
// (Wine that cannot load it, a missing library, a file it cannot read) rather
// than ending a game that was played: the user is told.
constexpr auto kEndedAtOnce = std::chrono::seconds(60);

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
    explicit PublishedGame(helmkit::Process& process) : process_(process)
    {
        std::lock_guard lock(OvUtil::gameProcessMutex);
        OvUtil::gameProcess = &process;
    }
    ~PublishedGame()
    {
        std::lock_guard lock(OvUtil::gameProcessMutex);
        if (OvUtil::gameProcess == &process_)
            OvUtil::gameProcess = nullptr;
    }
    PublishedGame(const PublishedGame&) = delete;
    PublishedGame& operator=(const PublishedGame&) = delete;

    // Waits for the end. A program that ended by itself with a non-zero code within
    // kEndedAtOnce of `started` fails; one that the program ended (on quitting,
    // which withdraws it) does not.
    LaunchResult waitForEnd(std::chrono::steady_clock::time_point started)
    {
        process_.wait();
        const bool quick = std::chrono::steady_clock::now() - started < kEndedAtOnce;
        const int exitCode = process_.exitCode().value_or(0);
        std::lock_guard lock(OvUtil::gameProcessMutex);
        if (quick && exitCode != 0 && OvUtil::gameProcess == &process_)
            return launchreason::endedAtOnce(exitCode);
        return LaunchResult::done();
    }

private:
    helmkit::Process& process_;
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
// which name it is instead.
LaunchResult refusedName(const std::wstring& name)
{
    return LaunchResult::failed(EmulatorUtil::tr("Windows 程序无法打开名为“%1”的文件或文件夹，请改名后再试")
                                    .arg(QString::fromStdWString(name)));
}

// A step of the adapter that failed without a reason of its own.
LaunchResult stepFailed(const char* step)
{
    SPDLOG_WARN("launch step {} failed", step);
    return LaunchResult::failed(EmulatorUtil::tr("模拟器未能完成启动"));
}

} // namespace

LaunchResult EmulatorUtil::launchGame(const db::Game& game, const std::wstring& romPath)
{
    const LaunchClaim claim;
    if (!claim.held()) {
        const QString busy = tr("请先关闭上个游戏");
        AppUtil2::warning(busy);
        return LaunchResult::failed(busy);
    }
    LaunchResult result = LaunchResult::done();
    if (!GameUtil::romFileFound(romPath)) {
        SPDLOG_WARN("game {}: its file cannot be found: {}", game.id, helmkit::wideToUtf8(romPath));
        result = LaunchResult::failed(tr("找不到游戏文件（它所在的磁盘或网络位置可能未连接）：%1")
                                          .arg(QString::fromStdWString(romPath)));
    } else if (game.emu_type != PC) {
        result = launchEmuGame(game, romPath);
    } else if (!liesBelow(game.save_menu, romPath)) {
        SPDLOG_WARN("game {}: program outside the game folder refused: {}", game.id, helmkit::wideToUtf8(romPath));
        result = LaunchResult::failed(tr("游戏程序不在游戏的文件夹中，请重新下载"));
    } else {
        result = launchPcGame(romPath);
    }
    if (!result)
        AppUtil2::error(tr("无法启动“%1”：%2").arg(QString::fromStdString(game.name), result.reason()));
    return result;
}

LaunchResult EmulatorUtil::launchEmuGame(const db::Game& game, const std::wstring& romPath)
{
    const std::shared_ptr<Emulator> emulator = Emulator::createByType(game.emu_type);
    if (!emulator)
        return LaunchResult::failed(tr("没有此平台的模拟器"));
    if (const auto name = emulator->nameItCannotOpen(romPath))
        return refusedName(*name);
    const int mode = OvUtil::config->getControlMode();
    SPDLOG_INFO("control mode: {}", controlModeName(mode));
    if (emulator->killRunningExe(0))
        helmkit::sleepMs(kPauseAfterKillMs);
    if (!emulator->onCopyConfig(romPath, false, mode))
        return stepFailed("onCopyConfig");
    if (LaunchResult before = emulator->onLaunchBefore(game, romPath); !before)
        return before;
    helmkit::Process process;
    const auto started = std::chrono::steady_clock::now();
    if (LaunchResult launched = emulator->onLaunch(romPath, process, 0); !launched)
        return launched;
    LaunchResult ended = LaunchResult::done();
    {
        PublishedGame published(process);
        if (!emulator->onLaunchLater(process, game, romPath))
            return stepFailed("onLaunchLater");
        ended = published.waitForEnd(started);
    }
    const int exitCode = process.exitCode().value_or(0);
    emulator->onCopyConfig(romPath, true, mode);
    if (!emulator->onExit(game, romPath, exitCode))
        return stepFailed("onExit");
    return ended;
}

LaunchResult EmulatorUtil::launchPcGame(const std::wstring& exePath)
{
    const std::wstring program = helmkit::absolutePath(exePath);
    if (const auto name = helmkit::nameProgramCannotOpen(program, program))
        return refusedName(*name);
    helmkit::killProgramCopies(program);
    helmkit::Process process;
    const auto started = std::chrono::steady_clock::now();
    if (!process.start(program, {}, helmkit::parentPath(program)))
        return launchreason::startFailed(process, program);
    PublishedGame published(process);
    return published.waitForEnd(started);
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
