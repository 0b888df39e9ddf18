#pragma once

#include "DesktopWindows.h"

#include <helmkit/process.h>

#include <chrono>
#include <functional>

// The wait of the after-start fix-ups for a window the started emulator shows.
// Under Wine the program's first window can come many seconds after its process
// started: a cold Wine start on a busy machine takes five seconds and more before
// the program runs at all. So the window is looked for as long as the started
// program runs, up to a limit no start reaches, and not for a fixed time from the
// process start.
namespace startwatch {

inline constexpr std::chrono::seconds kLimit{60};

// Calls `find` every pollMs while the process runs, on the calling thread, until
// it gives a window or kLimit has passed; that window, or 0 when the program ended
// or the limit passed first.
desktop::WindowId waitForWindow(helmkit::Process& process, const std::function<desktop::WindowId()>& find,
                                std::int64_t pollMs);

} // namespace startwatch
