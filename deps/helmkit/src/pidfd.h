#pragma once

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// Process file descriptors: a signal sent through one reaches the process it was
// opened for or nobody, never a later process that reused the id.
namespace helmkit::detail {

// A pidfd for the process (close-on-exec), or -1 when the kernel has none.
inline int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// Sends the signal through the pidfd when there is one, else by process id.
inline bool sendSignal(int pidfd, pid_t pid, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0)
        return syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
#endif
    return kill(pid, signal) == 0;
}

} // namespace helmkit::detail
