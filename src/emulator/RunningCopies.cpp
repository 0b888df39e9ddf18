/*
 * Ends this user's processes that run a given program, found through /proc. A native process
 * matches by its executable link, a Wine process by a command-line argument naming the program.
 * Each match gets SIGTERM through a pidfd where the kernel has pidfd_open, else by its id.
 * endTargets then waits and kills what is left.
 */
#include "RunningCopies.h"

#include <helmkit/strings.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto kGrace = std::chrono::milliseconds(1000);
constexpr auto kStep = std::chrono::milliseconds(20);

std::string canonical(const std::string& path)
{
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(fs::path(path), ec);
    return ec ? path : real.string();
}

std::string asciiLower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// A path as Wine shows it on a command line (Z:\home\... or /home/...) in
// native form, lower case: Wine finds files without regard to letter case.
std::string wineArgumentPath(std::string arg)
{
    std::replace(arg.begin(), arg.end(), '\\', '/');
    if (arg.size() >= 3 && (arg[0] == 'Z' || arg[0] == 'z') && arg[1] == ':' && arg[2] == '/')
        arg.erase(0, 2);
    return asciiLower(arg);
}

std::string executableOf(const std::string& procDir)
{
    std::error_code ec;
    std::string exe = fs::read_symlink(procDir + "/exe", ec).string();
    static const std::string kDeleted = " (deleted)";
    // The kernel appends " (deleted)" to the link when the executable file was removed or
    // replaced; stripping it lets such a process still match.
    if (exe.size() > kDeleted.size() && exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        exe.resize(exe.size() - kDeleted.size());
    return ec ? std::string() : exe;
}

std::vector<std::string> commandLineOf(const std::string& procDir)
{
    std::ifstream in(procDir + "/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args = helmkit::split(raw, std::string(1, '\0'));
    // cmdline ends each argument with a NUL, so splitting leaves an empty last piece.
    if (!args.empty() && args.back().empty())
        args.pop_back();
    return args;
}

bool isWineLoader(const std::string& exe)
{
    return fs::path(exe).filename().string().rfind("wine", 0) == 0;
}

bool runs(const std::string& procDir, const std::string& program)
{
    const std::string exe = executableOf(procDir);
    if (exe.empty())
        return false;
    if (!isWineLoader(exe))
        return exe == program;
    const std::string wanted = asciiLower(program);
    const std::vector<std::string> args = commandLineOf(procDir);
    return std::any_of(args.begin(), args.end(),
                       [&wanted](const std::string& arg) { return wineArgumentPath(arg) == wanted; });
}

struct Target {
    pid_t pid;
    int pidfd;
};

int openPidfd(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

bool signal(const Target& target, int sig)
{
    if (target.pidfd >= 0)
        return syscall(SYS_pidfd_send_signal, target.pidfd, sig, nullptr, 0) == 0;
    return kill(target.pid, sig) == 0;
}

bool hasEnded(const Target& target)
{
    if (target.pidfd >= 0) {
        pollfd p{target.pidfd, POLLIN, 0};
        // A pidfd becomes readable once its process has exited; the zero timeout only checks.
        return poll(&p, 1, 0) > 0;
    }
    return kill(target.pid, 0) != 0;
}

void endTargets(const std::vector<Target>& targets)
{
    const auto deadline = std::chrono::steady_clock::now() + kGrace;
    auto allEnded = [&targets] { return std::all_of(targets.begin(), targets.end(), hasEnded); };
    // Checks every 20 ms for up to one second, about 50 checks, then sends SIGKILL to any still
    // running; an empty list returns at once.
    while (!allEnded() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kStep);
    for (const auto& target : targets) {
        if (!hasEnded(target))
            signal(target, SIGKILL);
    }
}

} // namespace

bool endRunningCopies(const std::wstring& program)
{
    const std::string wanted = canonical(helmkit::wideToUtf8(program));
    DIR* proc = opendir("/proc");
    if (wanted.empty() || !proc)
        return false;
    const uid_t me = getuid();
    const pid_t self = getpid();
    std::vector<Target> targets;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // Only numeric entries are processes: for names such as self, strtol leaves end on a
        // letter, so they are skipped, as is this process.
        if (*end != '\0' || id <= 0 || id == self)
            continue;
        const std::string procDir = std::string("/proc/") + entry->d_name;
        struct stat info;
        // The /proc entry's owner must match this process's real user id, so other users'
        // processes are not signalled.
        if (stat(procDir.c_str(), &info) != 0 || info.st_uid != me)
            continue;
        // Opened before the program is read, so that a reused id is never signalled.
        const Target target{static_cast<pid_t>(id), openPidfd(static_cast<pid_t>(id))};
        // ENOSYS means the kernel has no pidfd_open, so the id is used; any other failure, such as
        // a process that has just exited, skips the entry.
        if (target.pidfd < 0 && errno != ENOSYS)
            continue;
        // A match is kept only when SIGTERM went out; the pidfd of any other entry is closed at
        // once.
        if (runs(procDir, wanted) && signal(target, SIGTERM))
            targets.push_back(target);
        else if (target.pidfd >= 0)
            close(target.pidfd);
    }
    closedir(proc);
    endTargets(targets);
    for (const auto& target : targets) {
        if (target.pidfd >= 0)
            close(target.pidfd);
    }
    return !targets.empty();
}
