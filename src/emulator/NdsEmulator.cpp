#include "NdsEmulator.h"

#include "DesktopWindows.h"

#include <helmkit/timeutil.h>

#include <spdlog/spdlog.h>

namespace {

constexpr const char* kDialogTitle = "DeSmuME 0.9.11 svn0 x86-JIT";
constexpr std::int64_t kGiveUpSeconds = 4;
constexpr std::int64_t kDialogPollMs = 200;

} // namespace

bool NdsEmulator::onLaunchLater(helmkit::Process& process, const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    const std::int64_t start = helmkit::unixTime();
    desktop::WindowId dialog = desktop::findProcessWindow(process.pid(), kDialogTitle);
    while (!dialog) {
        if (helmkit::unixTime() - start > kGiveUpSeconds)
            return true;
        helmkit::sleepMs(kDialogPollMs);
        dialog = desktop::findProcessWindow(process.pid(), kDialogTitle);
    }
    SPDLOG_DEBUG("kill DeSmuME dialog");
    desktop::activateAndPressEscape(dialog);
    return true;
}
