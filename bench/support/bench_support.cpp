/*
 * Helpers the benchmark programs share: a short-mode switch read from the environment, a duration
 * in seconds, two ways to run a child process (output discarded, or read back through a pipe),
 * resident memory from /proc, a median and a fresh temporary folder. Both runners build their
 * argument vector with argvOf and reap the child with exitedCleanly.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <string>

extern char** environ;

namespace benchsupport {

namespace {

// The pointers borrow the strings in args, so the vector is valid only while args lives unchanged;
// the trailing nullptr ends the list as the spawn calls require.
std::vector<char*> argvOf(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    return argv;
}

bool exitedCleanly(pid_t pid)
{
    int status = 0;
    // A child ended by a signal, or exiting with a non-zero code, counts as a failure.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool shortRun()
{
    const char* value = std::getenv("ORVANE_BENCH_SHORT");
    // Unset, empty or "0" means a measuring run; any other value, such as "1", means a short one.
    return value && *value && std::string(value) != "0";
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

bool runQuietly(const std::vector<std::string>& args)
{
    if (args.empty())
        return false;
    std::vector<char*> argv = argvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 && exitedCleanly(pid);
}

bool runAndRead(const std::vector<std::string>& args, std::string& out)
{
    out.clear();
    int pipeEnds[2];
    if (args.empty() || pipe(pipeEnds) != 0)
        return false;
    std::vector<char*> argv = argvOf(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end is closed before reading, so read returns 0 once the
    // child exits instead of waiting for ever.
    close(pipeEnds[1]);
    char buffer[4096];
    ssize_t n = 0;
    while (spawned == 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        out.append(buffer, static_cast<size_t>(n));
    close(pipeEnds[0]);
    return spawned == 0 && exitedCleanly(pid);
}

double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            // VmRSS is given in kB: 204800 gives 200 MiB.
            return kib / 1024.0;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For [1, 2, 3, 4] the index is 2, giving 3.
    return values[values.size() / 2];
}

std::filesystem::path makeScratchDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    // mkdtemp replaces the X's in pattern's own buffer, so pattern then names the folder it made.
    return mkdtemp(pattern.data()) ? std::filesystem::path(pattern) : std::filesystem::path();
}

} // namespace benchsupport
