#include "helmkit/Minidmp.h"

#include "helmkit/regular_file.h"
#include "helmkit/strings.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace helmkit {

std::wstring minidumpPath;

namespace {

// Everything the handler needs is prepared at install time: inside the handler
// only async-signal-safe calls are made and nothing is allocated.
char dumpFile[4096];
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr int kMaxFrames = 64;
std::atomic_flag handling = ATOMIC_FLAG_INIT;

const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "?";
    }
}

void writeText(int fd, const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = ::write(fd, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<size_t>(n);
    }
}

// value in the base (10 or 16) into buf, which must hold 24 characters.
const char* formatNumber(unsigned long long value, unsigned base, char* buf)
{
    char* p = buf + 23;
    *p = '\0';
    do {
        *--p = "0123456789abcdef"[value % base];
        value /= base;
    } while (value != 0);
    return p;
}

void writeReport(int fd, int sig, const siginfo_t* info)
{
    char number[24];
    writeText(fd, "signal ");
    writeText(fd, formatNumber(static_cast<unsigned>(sig), 10, number));
    writeText(fd, " (");
    writeText(fd, signalName(sig));
    writeText(fd, ")\n");

    // Only faults the kernel raised carry an address; a signal sent by a process
    // (abort, kill) has none.
    if (info != nullptr && info->si_code > 0) {
        writeText(fd, "fault address: 0x");
        writeText(fd, formatNumber(reinterpret_cast<unsigned long long>(info->si_addr), 16, number));
        writeText(fd, "\n");
    }

    writeText(fd, "backtrace:\n");
    void* frames[kMaxFrames];
    const int count = ::backtrace(frames, kMaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
}

void onCrash(int sig, siginfo_t* info, void*)
{
    // A second thread crashing meanwhile waits for the first to end the process.
    if (handling.test_and_set()) {
        for (;;)
            ::pause();
    }

    writeText(STDERR_FILENO, "crashed!\n");
    // A FIFO in the dump's place would hold the crashed process for ever.
    const int fd = openRegularFile(dumpFile, O_WRONLY | O_CREAT | O_TRUNC, 0600).fd;
    if (fd < 0) {
        writeText(STDERR_FILENO, "cannot create the crash dump\n");
    } else {
        writeReport(fd, sig, info);
        ::close(fd);
    }

    // The crash takes its course: default action, delivered when the handler returns.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(sig, &byDefault, nullptr);
    ::raise(sig);
}

// The alternate signal stack of one thread, released when the thread ends. A
// thread starts without one, and a handler cannot run on a stack that overflowed.
class ThreadSignalStack {
public:
    ThreadSignalStack() = default;
    ThreadSignalStack(const ThreadSignalStack&) = delete;
    ThreadSignalStack& operator=(const ThreadSignalStack&) = delete;
    ~ThreadSignalStack()
    {
        if (!memory_)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(memory_);
    }

    bool ensure()
    {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE))
            return true; // this one, or one the thread set up itself
        const long minimum = ::sysconf(_SC_SIGSTKSZ);
        const size_t size = static_cast<size_t>(minimum > 0 ? minimum : SIGSTKSZ) + 64 * 1024;
        memory_ = std::malloc(size);
        if (memory_ == nullptr)
            return false;
        stack_t stack{};
        stack.ss_sp = memory_;
        stack.ss_size = size;
        if (::sigaltstack(&stack, nullptr) == 0)
            return true;
        std::free(memory_);
        memory_ = nullptr;
        return false;
    }

private:
    void* memory_ = nullptr;
};

} // namespace

bool prepareThreadForCrashes()
{
    thread_local ThreadSignalStack stack;
    return stack.ensure();
}

bool installCrashHandler()
{
    const std::string path = wideToUtf8(minidumpPath);
    if (path.empty() || path.size() >= sizeof(dumpFile)) {
        std::fprintf(stderr, "installCrashHandler: unusable dump path\n");
        return false;
    }
    if (!prepareThreadForCrashes()) {
        std::fprintf(stderr, "installCrashHandler: no alternate stack\n");
        return false;
    }
    std::memcpy(dumpFile, path.c_str(), path.size() + 1);

    // The first backtrace() loads the unwinder, which allocates; do it now.
    void* frames[kMaxFrames];
    ::backtrace(frames, kMaxFrames);

    struct sigaction action {};
    action.sa_sigaction = onCrash;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A fault inside the handler itself ends the process instead of re-entering it.
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaddset(&action.sa_mask, sig);
    for (int sig : kSignals) {
        if (::sigaction(sig, &action, nullptr) != 0) {
            std::fprintf(stderr, "installCrashHandler: sigaction failed for %s\n", signalName(sig));
            return false;
        }
    }
    return true;
}

} // namespace helmkit
