#include "helmkit/process.h"

#include "helmkit/Minidmp.h"
#include "helmkit/paths.h"
#include "helmkit/strings.h"
#include "child_waits.h"
#include "pidfd.h"
#include "process_groups.h"
#include "spawn.h"
#include "wine.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <thread>

namespace helmkit {

namespace {

using detail::Clock;
using detail::deadlineIn;
using detail::remainingMs;

constexpr std::int64_t kKillWaitMs = 5000;
constexpr auto kPollStep = std::chrono::milliseconds(10);

// The end of the waits on child programs (ChildWaitsEnded): a flag, and an eventfd
// that is readable while it is set, which every wait polls beside the program's
// pidfd. Made on first use and never destroyed.
struct ChildWaitsEnd {
    std::mutex mutex;
    int holders = 0;  // ChildWaitsEnded objects alive; under mutex
    std::atomic<bool> ended{false};
    const int event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
};

ChildWaitsEnd& childWaitsEnd()
{
    static auto* end = new ChildWaitsEnd;
    return *end;
}

// The argument vector that starts the program: Windows programs through Wine, a
// program without a folder from the working folder when it lies there.
std::vector<std::string> commandFor(const std::wstring& program, const std::vector<std::wstring>& arguments,
                                    const std::wstring& workDir)
{
    std::string file = wideToUtf8(program);
    if (file.find('/') == std::string::npos && !workDir.empty()) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(std::filesystem::path(wideToUtf8(workDir)) / file, ec))
            file = "./" + file;
    }
    std::vector<std::string> argv;
    if (isWindowsProgram(program))
        argv.push_back(detail::wineLauncher());
    argv.push_back(std::move(file));
    for (const auto& arg : arguments)
        argv.push_back(wideToUtf8(arg));
    return argv;
}

// What a started program gets set in its environment: WINEPREFIX naming the Wine
// prefix whose registry the application reads (helmkit::winePrefix), so that Wine and
// a native program standing in for a Windows installer work in it also when the
// variable is not set; for a Windows program also what Wine needs to read its
// command line.
std::vector<std::string> environmentFor(const std::wstring& program)
{
    std::vector<std::string> environment =
        isWindowsProgram(program) ? detail::wineEnvironment() : std::vector<std::string>();
    if (const std::string prefix = detail::winePrefix(); !prefix.empty())
        environment.push_back("WINEPREFIX=" + prefix);
    return environment;
}

std::optional<int> exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return std::nullopt;
}

Process::StartError startErrorOf(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return Process::StartError::NotFound;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case EISDIR:
        return Process::StartError::NotPermitted;
    default:
        return Process::StartError::Other;
    }
}

} // namespace

struct Process::State {
    std::mutex mutex;
    StartError startError = StartError::None;
    pid_t pid = -1;
    int pidfd = -1;
    bool reaped = false;
    std::optional<int> exitCode;

    // Reaps the child when it has ended; true once it is reaped. What it left running
    // in its group is kept for the quit first, while its id still names the group.
    bool reapIfEnded()
    {
        std::lock_guard lock(mutex);
        if (reaped)
            return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
            // Reaped elsewhere (SIGCHLD ignored): ended, code unknown.
            reaped = errno == ECHILD;
            return reaped;
        }
        if (info.si_pid != pid)
            return false;
        detail::keepLeftGroup(pid);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            reaped = true;
            exitCode = exitCodeOf(status);
        }
        return reaped;
    }

    // True when the child has ended, without reaping it.
    bool hasEnded()
    {
        std::lock_guard lock(mutex);
        if (reaped)
            return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
            return errno == ECHILD;
        return info.si_pid == pid;
    }

    enum class Wait { Ended, TimedOut, WaitsEnded };

    // Waits until the child has ended or the deadline has passed, without reaping;
    // an `endable` wait also returns while the waits on child programs are ended.
    Wait waitEnded(std::optional<Clock::time_point> deadline, bool endable)
    {
        const ChildWaitsEnd& waits = childWaitsEnd();
        if (pidfd >= 0 && (!endable || waits.event >= 0)) {
            for (;;) {
                if (endable && waits.ended.load())
                    return hasEnded() ? Wait::Ended : Wait::WaitsEnded;
                pollfd p[2] = {{pidfd, POLLIN, 0}, {waits.event, POLLIN, 0}};
                const int r = poll(p, endable ? 2 : 1, remainingMs(deadline));
                if (r > 0 && p[0].revents != 0)
                    return Wait::Ended;
                if (r > 0)
                    continue;
                if (r == 0)
                    return hasEnded() ? Wait::Ended : Wait::TimedOut;
                if (errno != EINTR)
                    break;
            }
        }
        while (!hasEnded()) {
            if (endable && waits.ended.load())
                return Wait::WaitsEnded;
            if (deadline && Clock::now() >= *deadline)
                return Wait::TimedOut;
            std::this_thread::sleep_for(kPollStep);
        }
        return Wait::Ended;
    }

    // Asks the child and its group to end and kills them when they have not after the
    // grace time; true once the child has ended.
    bool end(std::int64_t graceMs)
    {
        if (!signal(SIGTERM))
            return false;
        const auto deadline = deadlineIn(graceMs);
        if (waitEnded(deadline, false) == Wait::Ended && detail::waitForGroupEnd(pid, deadline))
            return true;
        return signal(SIGKILL) && waitEnded(deadlineIn(kKillWaitMs), false) == Wait::Ended;
    }

    // Signals the child and its group. Only while the child is not reaped: until then
    // its id names nothing else.
    bool signal(int sig)
    {
        std::lock_guard lock(mutex);
        if (reaped)
            return true;
        const bool group = ::kill(-pid, sig) == 0;
        return detail::sendSignal(pidfd, pid, sig) || group;
    }
};

Process::Process() : state_(std::make_unique<State>()) {}

Process::~Process()
{
    if (!isStarted())
        return;
    state_->reapIfEnded();
    if (state_->pidfd >= 0)
        close(state_->pidfd);
}

Process::Process(Process&& other) noexcept = default;

Process& Process::operator=(Process&& other) noexcept
{
    if (this != &other) {
        Process old(std::move(*this));
        state_ = std::move(other.state_);
    }
    return *this;
}

bool Process::start(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    const std::wstring& workDir)
{
    if (isStarted() || childWaitsEnd().ended)
        return false;
    if (!state_)
        state_ = std::make_unique<State>();
    if (isWindowsProgram(program) && !detail::wineLauncherFound()) {
        state_->startError = StartError::WineMissing;
        return false;
    }
    const pid_t pid =
        detail::spawnProgram(commandFor(program, arguments, workDir), wideToUtf8(workDir), -1, environmentFor(program));
    if (pid < 0) {
        state_->startError = startErrorOf(errno);
        return false;
    }
    state_->startError = StartError::None;
    state_->pid = pid;
    state_->pidfd = detail::openPidfd(pid);
    return true;
}

bool Process::isStarted() const
{
    return state_ && state_->pid > 0;
}

Process::StartError Process::startError() const
{
    return state_ ? state_->startError : StartError::None;
}

int Process::pid() const
{
    return isStarted() ? state_->pid : -1;
}

bool Process::wait()
{
    return waitFor(-1);
}

bool Process::waitFor(std::int64_t ms)
{
    if (!isStarted())
        return false;
    switch (state_->waitEnded(deadlineIn(ms), true)) {
    case State::Wait::Ended:
        return state_->reapIfEnded();
    case State::Wait::TimedOut:
        return false;
    case State::Wait::WaitsEnded:
        break;
    }
    return state_->end(kQuitGraceMs) && state_->reapIfEnded();
}

std::optional<int> Process::exitCode() const
{
    if (!isStarted())
        return std::nullopt;
    std::lock_guard lock(state_->mutex);
    return state_->exitCode;
}

bool Process::terminate(std::int64_t graceMs)
{
    return isStarted() && state_->end(graceMs);
}

bool detail::childWaitsAreEnded()
{
    return childWaitsEnd().ended;
}

int detail::childWaitsEndedEvent()
{
    return childWaitsEnd().event;
}

Process detail::adoptChild(int pid)
{
    Process process;
    process.state_->pid = pid;
    process.state_->pidfd = openPidfd(pid);
    return process;
}

bool startDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                   const std::wstring& workDir)
{
    if (childWaitsEnd().ended)
        return false;
    const pid_t pid =
        detail::spawnProgram(commandFor(program, arguments, workDir), wideToUtf8(workDir), -1, environmentFor(program));
    if (pid < 0)
        return false;
    try {
        // Reaped by a wait of its own, which ChildWaitsEnded does not end: the
        // program goes on by itself.
        std::thread(withCrashStack([pid] {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        })).detach();
    } catch (const std::system_error&) {
        // No thread for reaping: the program runs all the same.
    }
    return true;
}

ChildWaitsEnded::ChildWaitsEnded()
{
    ChildWaitsEnd& waits = childWaitsEnd();
    {
        std::lock_guard lock(waits.mutex);
        if (waits.holders++ > 0)
            return;
        waits.ended = true;
        if (waits.event >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = write(waits.event, &one, sizeof one);
        }
    }
    // What programs that have ended left running in their groups.
    detail::endLeftGroups(kQuitGraceMs);
}

ChildWaitsEnded::~ChildWaitsEnded()
{
    ChildWaitsEnd& waits = childWaitsEnd();
    std::lock_guard lock(waits.mutex);
    if (--waits.holders > 0)
        return;
    waits.ended = false;
    if (waits.event >= 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(waits.event, &count, sizeof count);
    }
}

bool isWindowsProgram(const std::wstring& program)
{
    const std::string ext = toLower(wideToUtf8(suffix(program)));
    return ext == "exe" || ext == "com" || ext == "bat" || ext == "msi";
}

std::wstring pathForProgram(const std::wstring& program, const std::wstring& path)
{
    if (!isWindowsProgram(program))
        return path;
    return utf8ToWide(detail::windowsPathForWine(wideToUtf8(path)));
}

} // namespace helmkit
