// Installs the crash handler with the dump path given and then crashes the way
// asked: segv, stack_overflow, thread_stack_overflow (on a thread started the
// program's way), abort, fpe, ill or bus.
#include <helmkit/Minidmp.h>
#include <helmkit/strings.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/resource.h>

#include <string>
#include <thread>

namespace {

volatile int zero = 0;
int* volatile nowhere = nullptr;

int recurse(int depth)
{
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (zero != 0)
        return 0;
    return recurse(depth + 1) + frame[0];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: crash_helper <dump file> <how>\n");
        return 2;
    }
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);

    helmkit::minidumpPath = helmkit::utf8ToWide(argv[1]);
    if (!helmkit::installCrashHandler())
        return 3;

    const std::string how = argv[2];
    if (how == "segv")
        *nowhere = 1;
    else if (how == "stack_overflow")
        return recurse(0);
    else if (how == "thread_stack_overflow")
        std::thread(helmkit::withCrashStack([] { recurse(0); })).join();
    else if (how == "abort")
        std::abort();
    else if (how == "fpe")
        return 100 / zero;
    else if (how == "ill")
        __builtin_trap();
    else if (how == "bus")
        std::raise(SIGBUS);
    return 4;
}
