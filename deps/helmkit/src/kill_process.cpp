#include "helmkit/process.h"

#include "helmkit/strings.h"
#include "pidfd.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <poll.h>
#include <sys/stat.h>
#include <thread>

namespace helmkit {

namespace {

constexpr auto kGrace = std::chrono::milliseconds(1000);
constexpr auto kStep = std::chrono::milliseconds(20);

std::string lastComponent(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isWineBinary(const std::string& name)
{
    return name.rfind("wine", 0) == 0;
}

std::vector<std::string> commandLineOf(const std::string& procDir)
{
    std::ifstream in(procDir + "/cmdline", std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args = split(raw, std::string(1, '\0'));
    if (!args.empty() && args.back().empty())
        args.pop_back();
    return args;
}

// The executable of the process, " (deleted)" taken off; empty when unreadable.
std::string executableOf(const std::string& procDir)
{
    char target[4096];
    const ssize_t n = readlink((procDir + "/exe").c_str(), target, sizeof target - 1);
    if (n <= 0)
        return {};
    std::string exe(target, static_cast<std::size_t>(n));
    static const std::string kDeleted = " (deleted)";
    if (exe.size() > kDeleted.size() && exe.compare(exe.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        exe.resize(exe.size() - kDeleted.size());
    return exe;
}

// The file name of the process's executable; for a Wine process, that of the
// Windows program on its command line.
std::string executableNameOf(const std::string& procDir)
{
    std::string name = lastComponent(executableOf(procDir));
    if (!isWineBinary(name))
        return name;
    for (const auto& arg : commandLineOf(procDir)) {
        const std::string argName = lastComponent(arg);
        if (!isWineBinary(argName))
            return argName;
    }
    return name;
}

std::string canonicalPath(const std::string& path)
{
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    return ec ? path : real.string();
}

// A path as Wine shows it on a command line (Z:\home\... or /home/...) in native
// form, lower case: Wine finds files without regard to letter case.
std::string wineArgumentPath(std::string arg)
{
    std::replace(arg.begin(), arg.end(), '\\', '/');
    if (arg.size() >= 3 && (arg[0] == 'Z' || arg[0] == 'z') && arg[1] == ':' && arg[2] == '/')
        arg.erase(0, 2);
    return toLower(arg);
}

// True when the process runs the program at this canonical path: a native program
// as its executable, a Windows program as an argument of the Wine loader.
bool runsProgram(const std::string& procDir, const std::string& program)
{
    const std::string exe = executableOf(procDir);
    if (exe.empty())
        return false;
    if (!isWineBinary(lastComponent(exe)))
        return exe == program;
    const std::string wanted = toLower(program);
    const std::vector<std::string> args = commandLineOf(procDir);
    return std::any_of(args.begin(), args.end(),
                       [&wanted](const std::string& arg) { return wineArgumentPath(arg) == wanted; });
}

struct Target {
    pid_t pid;
    int pidfd;
};

bool hasEnded(const Target& target)
{
    if (target.pidfd >= 0) {
        pollfd p{target.pidfd, POLLIN, 0};
        return poll(&p, 1, 0) > 0;
    }
    std::ifstream stat("/proc/" + std::to_string(target.pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t paren = line.rfind(')');
    return paren == std::string::npos || line.compare(paren, 3, ") Z") == 0;
}

// Waits up to the grace time for the targets to end; kills those that did not.
void endTargets(const std::vector<Target>& targets)
{
    const auto deadline = std::chrono::steady_clock::now() + kGrace;
    for (;;) {
        bool allEnded = true;
        for (const auto& target : targets)
            allEnded = allEnded && hasEnded(target);
        if (allEnded)
            return;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(kStep);
    }
    for (const auto& target : targets) {
        if (!hasEnded(target))
            detail::sendSignal(target.pidfd, target.pid, SIGKILL);
    }
}

// Asks every process of the current user (this one excepted) for which `matches`
// holds of its /proc folder to end, and kills those that have not after the grace
// time. True when at least one was signalled.
bool endProcessesWhere(const std::function<bool(const std::string& procDir)>& matches)
{
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    const uid_t me = getuid();
    const pid_t self = getpid();
    std::vector<Target> targets;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || id <= 0 || id == self)
            continue;
        const pid_t pid = static_cast<pid_t>(id);
        const std::string procDir = std::string("/proc/") + entry->d_name;
        struct stat info;
        if (stat(procDir.c_str(), &info) != 0 || info.st_uid != me)
            continue;
        // Opened before the name is read: a pid reused in between is then either
        // the process whose name is read or a dead one that no signal reaches.
        const int pidfd = detail::openPidfd(pid);
        if (pidfd < 0 && errno != ENOSYS)
            continue;
        if (matches(procDir) && detail::sendSignal(pidfd, pid, SIGTERM)) {
            targets.push_back({pid, pidfd});
        } else if (pidfd >= 0) {
            close(pidfd);
        }
    }
    closedir(proc);
    endTargets(targets);
    for (const auto& target : targets) {
        if (target.pidfd >= 0)
            close(target.pidfd);
    }
    return !targets.empty();
}

} // namespace

bool killProcess(const std::wstring& exeName)
{
    const std::string wanted = toLower(lastComponent(wideToUtf8(exeName)));
    if (wanted.empty())
        return false;
    return endProcessesWhere([&wanted](const std::string& procDir) { return toLower(executableNameOf(procDir)) == wanted; });
}

bool killProgramCopies(const std::wstring& programPath)
{
    const std::string wanted = canonicalPath(wideToUtf8(programPath));
    if (wanted.empty())
        return false;
    return endProcessesWhere([&wanted](const std::string& procDir) { return runsProgram(procDir, wanted); });
}

} // namespace helmkit
