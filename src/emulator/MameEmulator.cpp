/*
 * Finds the emulator's console, a visible window titled with the executable's path, then minimises
 * it again at each 100 ms poll for five seconds. Every path returns true, so the launch goes on.
 */
#include "MameEmulator.h"

#include "DesktopWindows.h"
#include "StartWindowWatch.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <chrono>

namespace {

constexpr auto kWatch = std::chrono::milliseconds(5000);
constexpr std::int64_t kConsolePollMs = 100;

} // namespace

bool MameEmulator::onLaunchLater(helmkit::Process& process, const db::Game& /*game*/, const std::wstring& /*romPath*/)
{
    const std::optional<std::wstring> program = executablePath(0);
    const std::string title = program ? helmkit::wideToUtf8(*program) : std::string();
    if (title.empty())
        return true;
    const auto shownConsole = [&title]() -> desktop::WindowId {
        const desktop::WindowId console = desktop::findWindow({}, title);
        return console && desktop::isVisible(console) ? console : 0;
    };
    if (!startwatch::waitForWindow(process, shownConsole, kConsolePollMs))
        return true;
    // The console may be shown again while the game starts.
    const auto start = std::chrono::steady_clock::now();
    // Each round waits 100 ms on the process instead of sleeping, so the loop stops at once when
    // the emulator ends; about 50 rounds fill the five seconds.
    while (std::chrono::steady_clock::now() - start <= kWatch) {
        if (const desktop::WindowId console = shownConsole())
            desktop::minimize(console);
        if (process.waitFor(kConsolePollMs))
            break;
    }
    return true;
}
