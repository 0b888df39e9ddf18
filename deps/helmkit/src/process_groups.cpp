#include "process_groups.h"

#include "helmkit/input_file.h"
#include "pidfd.h"

#include <dirent.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace helmkit::detail {

namespace {

constexpr auto kGroupPollStep = std::chrono::milliseconds(10);
// /proc/<pid>/stat is one line of a few hundred bytes.
constexpr std::uint64_t kMaxStatBytes = 4096;

struct ProcessState {
    char state;
    pid_t group;
};

// The state letter and group of the process, from /proc/<pid>/stat.
std::optional<ProcessState> stateOf(const std::string& pid)
{
    const FileBytes stat = readFile("/proc/" + pid + "/stat", kMaxStatBytes);
    // "pid (name) state ppid pgrp ...": the name may hold blanks and parentheses.
    const std::size_t close = stat.bytes.rfind(')');
    if (!stat || close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.bytes.substr(close + 1));
    char state = 0;
    long parent = 0;
    long group = 0;
    if (!(fields >> state >> parent >> group))
        return std::nullopt;
    return ProcessState{state, static_cast<pid_t>(group)};
}

bool isLiveMember(const std::optional<ProcessState>& state, pid_t group)
{
    return state && state->group == group && state->state != 'Z' && state->state != 'X';
}

// A group whose leader has ended, with pidfds of the members that lived on then:
// while one of them lives, the group's id is still that group's.
struct LeftGroup {
    pid_t group;
    std::vector<int> members;
};

struct LeftGroups {
    std::mutex mutex;
    std::vector<LeftGroup> groups;
};

// Made on first use and never destroyed, as the waits it serves.
LeftGroups& leftGroups()
{
    static auto* groups = new LeftGroups;
    return *groups;
}

bool memberEnded(int pidfd)
{
    pollfd p{pidfd, POLLIN, 0};
    return poll(&p, 1, 0) > 0;
}

bool stillLives(const LeftGroup& left)
{
    return std::any_of(left.members.begin(), left.members.end(), [](int fd) { return !memberEnded(fd); });
}

void closeMembers(LeftGroup& left)
{
    for (const int fd : left.members)
        ::close(fd);
    left.members.clear();
}

} // namespace

std::vector<pid_t> liveGroupMembers(pid_t group)
{
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return members;
    while (const dirent* entry = ::readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
            continue;
        if (isLiveMember(stateOf(entry->d_name), group))
            members.push_back(static_cast<pid_t>(std::atol(entry->d_name)));
    }
    ::closedir(proc);
    return members;
}

bool waitForGroupEnd(pid_t group, std::optional<Clock::time_point> deadline)
{
    for (;;) {
        if (liveGroupMembers(group).empty())
            return true;
        if (deadline && Clock::now() >= *deadline)
            return false;
        std::this_thread::sleep_for(kGroupPollStep);
    }
}

void keepLeftGroup(pid_t group)
{
    const std::vector<pid_t> members = liveGroupMembers(group);
    LeftGroups& left = leftGroups();
    std::lock_guard lock(left.mutex);
    // Groups that have ended since are forgotten.
    std::erase_if(left.groups, [](LeftGroup& kept) {
        if (stillLives(kept))
            return false;
        closeMembers(kept);
        return true;
    });
    LeftGroup kept{group, {}};
    for (const pid_t pid : members) {
        const int fd = openPidfd(pid);
        if (fd < 0)
            continue;
        // The pidfd is that of the member only when it still is one now.
        if (isLiveMember(stateOf(std::to_string(pid)), group))
            kept.members.push_back(fd);
        else
            ::close(fd);
    }
    if (!kept.members.empty())
        left.groups.push_back(std::move(kept));
}

void endLeftGroups(std::int64_t graceMs)
{
    std::vector<LeftGroup> groups;
    {
        LeftGroups& left = leftGroups();
        std::lock_guard lock(left.mutex);
        groups.swap(left.groups);
    }
    std::vector<pid_t> asked;
    for (LeftGroup& kept : groups) {
        if (stillLives(kept) && ::kill(-kept.group, SIGTERM) == 0)
            asked.push_back(kept.group);
        closeMembers(kept);
    }
    const auto deadline = deadlineIn(graceMs);
    for (const pid_t group : asked) {
        // A member that lives on holds the group's id: it is still the group asked.
        if (!waitForGroupEnd(group, deadline))
            ::kill(-group, SIGKILL);
    }
}

} // namespace helmkit::detail
