#pragma once

#include "child_waits.h"

#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

// Every program the library starts leads a process group of its own (spawn.h), which
// whatever it starts in turn joins, unless it leaves for a session of its own as
// daemons do. Ending a program ends its group: what an installer, a check or a game
// started for its work ends with it. A Windows program's group holds the Windows
// programs it started (Wine starts them as its children); Wine's server and its
// services (services.exe, winedevice.exe, rpcss.exe, ...) live in sessions of their
// own, shared by every Wine program of the prefix, and end by themselves once the
// last of them has ended.
//
// A group id is the id of the program that leads the group; it cannot go to another
// group while the leader is not reaped or any member lives, so a group is signalled
// only then.
namespace helmkit::detail {

// The processes of the group that have not ended (zombies left out), from /proc.
std::vector<pid_t> liveGroupMembers(pid_t group);

// Waits until no process of the group is left or the deadline has passed (none:
// without a limit); true when none is left.
bool waitForGroupEnd(pid_t group, std::optional<Clock::time_point> deadline);

// Called for a child that has ended but is not reaped yet: when processes of its
// group live on, they are kept (by pidfd), so that the quit can end them
// (endLeftGroups) after the child's id has gone.
void keepLeftGroup(pid_t group);

// Ends the kept groups that still live: asked to end (SIGTERM), killed (SIGKILL) when
// not gone after graceMs. For the program's quit.
void endLeftGroups(std::int64_t graceMs);

} // namespace helmkit::detail
