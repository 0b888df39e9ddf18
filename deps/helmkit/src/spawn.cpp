/*
 * Starts a program with posix_spawnp, with standard input from /dev/null, output and error
 * optionally sent to one descriptor, a cleared signal mask and a new process group. SpawnSetup
 * owns the attribute objects for one call, mergedEnvironment lays overrides over this process's
 * environment, and pointers builds the null-ended arrays posix_spawnp takes. Those arrays point
 * into string vectors, which must stay alive and unchanged until the spawn call returns.
 */
#include "spawn.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace helmkit::detail {

namespace {

// Owns the two attribute objects of one spawn.
class SpawnSetup {
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
};

// This process's environment with the entries set over it.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides)
{
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string current = *entry;
        // The name keeps its '=', so "PATH=" never matches "PATHS=x"; an entry without '=' gives
        // an empty name, which any override starts with.
        const std::string name = current.substr(0, current.find('=') + 1);
        const bool replaced = std::any_of(overrides.begin(), overrides.end(),
                                          [&name](const std::string& o) { return o.rfind(name, 0) == 0; });
        if (!replaced)
            merged.push_back(current);
    }
    // Overrides come after the kept entries, in their given order.
    merged.insert(merged.end(), overrides.begin(), overrides.end());
    return merged;
}

// Pointers into the strings' own buffers plus a final null, valid only while texts lives
// unchanged; exec-style arrays take char*, hence the const_cast.
std::vector<char*> pointers(const std::vector<std::string>& texts)
{
    std::vector<char*> list;
    list.reserve(texts.size() + 1);
    for (const auto& text : texts)
        list.push_back(const_cast<char*>(text.c_str()));
    list.push_back(nullptr);
    return list;
}

} // namespace

pid_t spawnProgram(const std::vector<std::string>& argv, const std::string& workDir, int outFd,
                   const std::vector<std::string>& environment)
{
    // A missing program name fails with ENOENT before any spawn objects are made.
    if (argv.empty() || argv.front().empty()) {
        errno = ENOENT;
        return -1;
    }
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outFd != -1) {
        posix_spawn_file_actions_adddup2(&setup.actions, outFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&setup.actions, outFd, STDERR_FILENO);
    }
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, workDir.c_str());

    // A caller may block signals or ignore SIGPIPE or SIGXFSZ; the child starts clean.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigmask(&setup.attr, &none);
    posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    // A group of its own, led by the child, which whatever it starts joins: ending
    // the child ends them too (process_groups.h).
    posix_spawnattr_setpgroup(&setup.attr, 0);
    posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::vector<char*> args = pointers(argv);
    // With no overrides the child gets environ itself, and env is a lone null that is not passed.
    const std::vector<std::string> merged = environment.empty() ? std::vector<std::string>() : mergedEnvironment(environment);
    std::vector<char*> env = pointers(merged);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &setup.actions, &setup.attr, args.data(),
                                environment.empty() ? environ : env.data());
    // posix_spawnp returns its error rather than setting errno; it is copied there so callers get
    // -1 and errno.
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

} // namespace helmkit::detail
