#include "MameEmulator.h"

#include "DesktopWindows.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <chrono>

namespace {

constexpr auto kWatch = std::chrono::milliseconds(5000);
constexpr std::int64_t kConsolePollMs = 100;

} // namespace

bool MameEmulator::onLaunchLater(helmkit::Process& /*process*/, const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    const std::optional<std::wstring> program = executablePath(0);
    const std::string title = program ? helmkit::wideToUtf8(*program) : std::string();
    const auto start = std::chrono::steady_clock::now();
    while (!title.empty() && std::chrono::steady_clock::now() - start <= kWatch) {
        const desktop::WindowId console = desktop::findWindow({}, title);
        if (console && desktop::isVisible(console))
            desktop::minimize(console);
        helmkit::sleepMs(kConsolePollMs);
    }
    return true;
}
