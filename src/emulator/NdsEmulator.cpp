/*
 * Waits for DeSmuME's start dialog, the started process's window with a fixed title, checking
 * every 200 ms, and dismisses it with Escape. The result is true either way, so the launch goes
 * on.
 */
#include "NdsEmulator.h"

#include "DesktopWindows.h"
#include "StartWindowWatch.h"

#include <spdlog/spdlog.h>

namespace {

constexpr const char* kDialogTitle = "DeSmuME 0.9.11 svn0 x86-JIT";
constexpr std::int64_t kDialogPollMs = 200;

} // namespace

bool NdsEmulator::onLaunchLater(helmkit::Process& process, const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    const int pid = process.pid();
    const desktop::WindowId dialog = startwatch::waitForWindow(
        process, [pid] { return desktop::findProcessWindow(pid, kDialogTitle); }, kDialogPollMs);
    if (!dialog)
        return true;
    SPDLOG_DEBUG("kill DeSmuME dialog");
    desktop::activateAndPressEscape(dialog);
    return true;
}
