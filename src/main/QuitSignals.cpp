/*
 * Carries the quit signals from the handler to the GUI thread through a non-blocking pipe. The
 * constructor publishes the pipe's write end in g_writeEnd before setting onSignal, so the handler
 * never writes to an end that is not yet set. The socket notifier then calls readPipe, which
 * empties the pipe and runs onQuit at most once. restoreDefaults, called after the first signal
 * and in the destructor, sets SIG_DFL again and clears g_writeEnd.
 */
#include "main/QuitSignals.h"

#include "utils/SpdlogUtil.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, for the handler; -1 while no handler is set.
std::atomic<int> g_writeEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "the handler may only use lock-free atomics");

// Only async-signal-safe calls: one non-blocking write, errno kept. A full pipe
// drops the byte, and the ones already in it do the job.
void onSignal(int signal)
{
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (const int fd = g_writeEnd.load(); fd >= 0)
        [[maybe_unused]] const ssize_t written = ::write(fd, &number, 1);
    errno = savedErrno;
}

bool ignoredAtStart(int signal)
{
    struct sigaction current {};
    return ::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// Sets the handler on every quit signal not ignored at start; the number of those.
int setHandler(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    // SA_RESTART resumes calls that a signal interrupts instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    // The three quit signals are blocked while the handler runs, so one handler never interrupts
    // another.
    sigemptyset(&action.sa_mask);
    for (int signal : kQuitSignals)
        sigaddset(&action.sa_mask, signal);
    int set = 0;
    for (int signal : kQuitSignals) {
        if (ignoredAtStart(signal))
            continue;
        if (::sigaction(signal, &action, nullptr) == 0)
            ++set;
        else
            SPDLOG_WARN("cannot handle signal {}: {}", signal, std::strerror(errno));
    }
    return set;
}

void restoreDefaults()
{
    // With no handler set (no pipe, or defaults already restored) nothing changes, so a second
    // call does nothing.
    if (g_writeEnd.load() < 0)
        return;
    setHandler(SIG_DFL);
    g_writeEnd = -1;
}

const char* nameOf(int signal)
{
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "?";
    }
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> onQuit, QObject* parent)
    : QObject(parent)
    , onQuit(std::move(onQuit))
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        SPDLOG_WARN("no pipe for the quit signals: {}", std::strerror(errno));
        return;
    }
    readEnd = ends[0];
    writeEnd = ends[1];
    g_writeEnd = writeEnd;
    notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    setHandler(onSignal);
}

QuitSignals::~QuitSignals()
{
    restoreDefaults();
    if (writeEnd >= 0)
        ::close(writeEnd);
    if (readEnd >= 0)
        ::close(readEnd);
}

void QuitSignals::readPipe()
{
    unsigned char numbers[16];
    ssize_t got = 0;
    int first = 0;
    // Reads until the non-blocking end has nothing left, retrying on EINTR; only the first byte
    // read names the signal logged, so SIGINT followed by SIGTERM is logged as SIGINT.
    while ((got = ::read(readEnd, numbers, sizeof numbers)) > 0 || (got < 0 && errno == EINTR)) {
        if (got > 0 && first == 0)
            first = numbers[0];
    }
    // first stays 0 when nothing was read, since no signal number is 0.
    if (first == 0 || taken)
        return;
    taken = true;
    // Defaults come back before onQuit runs, so a second signal during a hung shutdown ends the
    // process.
    restoreDefaults();
    notifier->setEnabled(false);
    SPDLOG_INFO("quit on signal {}", nameOf(first));
    onQuit();
}
