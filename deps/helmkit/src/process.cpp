#include "helmkit/process.h"

#include "helmkit/Minidmp.h"
#include "helmkit/paths.h"
#include "helmkit/strings.h"
#include "pidfd.h"
#include "spawn.h"
#include "wine.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <sys/wait.h>
#include <thread>

namespace helmkit {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kKillWaitMs = 5000;
constexpr auto kPollStep = std::chrono::milliseconds(10);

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

// Milliseconds left until the deadline for poll(); -1 waits without a limit.
int remainingMs(std::optional<Clock::time_point> deadline)
{
    if (!deadline)
        return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left, 1 << 30));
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

    // Reaps the child when it has ended; true once it is reaped.
    bool reapIfEnded()
    {
        std::lock_guard lock(mutex);
        if (reaped)
            return true;
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            reaped = true;
            exitCode = exitCodeOf(status);
        } else if (r < 0 && errno == ECHILD) {
            // Reaped elsewhere (SIGCHLD ignored): ended, code unknown.
            reaped = true;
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

    // Waits until the child has ended or the deadline has passed, without reaping.
    bool waitEnded(std::optional<Clock::time_point> deadline)
    {
        if (pidfd >= 0) {
            for (;;) {
                pollfd p{pidfd, POLLIN, 0};
                const int r = poll(&p, 1, remainingMs(deadline));
                if (r > 0)
                    return true;
                if (r == 0)
                    return hasEnded();
                if (errno != EINTR)
                    break;
            }
        }
        while (!hasEnded()) {
            if (deadline && Clock::now() >= *deadline)
                return false;
            std::this_thread::sleep_for(kPollStep);
        }
        return true;
    }

    bool signal(int sig)
    {
        std::lock_guard lock(mutex);
        return reaped || detail::sendSignal(pidfd, pid, sig);
    }

    static std::optional<Clock::time_point> deadlineIn(std::int64_t ms)
    {
        if (ms < 0)
            return std::nullopt;
        return Clock::now() + std::chrono::milliseconds(ms);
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
    if (isStarted())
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
    return state_->waitEnded(State::deadlineIn(ms)) && state_->reapIfEnded();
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
    if (!isStarted() || !state_->signal(SIGTERM))
        return false;
    if (state_->waitEnded(State::deadlineIn(graceMs)))
        return true;
    return state_->signal(SIGKILL) && state_->waitEnded(State::deadlineIn(kKillWaitMs));
}

bool startDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                   const std::wstring& workDir)
{
    Process process;
    if (!process.start(program, arguments, workDir))
        return false;
    try {
        std::thread(withCrashStack([process = std::move(process)]() mutable { process.wait(); })).detach();
    } catch (const std::system_error&) {
        // No thread for reaping: the program runs all the same.
    }
    return true;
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
