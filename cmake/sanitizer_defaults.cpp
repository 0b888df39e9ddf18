// Linked into every program of the sanitizer build (ORVANE_SANITIZE, see the top
// CMakeLists.txt): the sanitizers' settings, which their runtimes read before main,
// so that a plain ctest run gives whole reports. Environment variables
// (UBSAN_OPTIONS, LSAN_OPTIONS) still add to them.
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" {

// An undefined-behaviour report with the stack that led to it.
const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// Memory that libraries keep until the process ends and never free: libdbus's read
// buffer of the session bus connection that Qt's D-Bus thread holds, and the font
// patterns fontconfig makes for the fallback fonts Qt's font database asks for.
const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1\n"
           "leak:libfontconfig\n";
}

} // extern "C"

namespace {

// With no session bus to be found, libdbus starts one (autolaunch) in a child that
// it forks from whichever thread joins the bus first: Qt's D-Bus thread, or the
// gamepad thread when the controller library starts. The sanitizer's allocator is
// not made safe for a fork from a threaded process, and that child can wait for
// ever on a lock another thread held, together with every pipe it inherited (a test
// runner's output among them). Without a bus, these programs go without one.
__attribute__((constructor)) void keepOffAnAutolaunchedBus()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const bool busSocket = runtime && *runtime && access((std::string(runtime) + "/bus").c_str(), F_OK) == 0;
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS") && !busSocket)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace
