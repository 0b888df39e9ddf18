// Linked into every program of the sanitizer build (ORVANE_SANITIZE, see the top
// CMakeLists.txt): the sanitizers' settings, which their runtimes read before main,
// so that a plain ctest run gives whole reports. Environment variables
// (UBSAN_OPTIONS, LSAN_OPTIONS) still add to them.
extern "C" {

// An undefined-behaviour report with the stack that led to it.
const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}

// Memory that a library keeps until the process ends and never frees: libdbus's read
// buffer of the session bus connection that Qt's D-Bus thread holds.
const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1\n";
}

} // extern "C"
