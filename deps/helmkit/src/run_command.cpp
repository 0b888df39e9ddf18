#include "helmkit/process.h"

#include "child_waits.h"
#include "spawn.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace helmkit {

namespace {

// How long a command past its limit may take to end before it is killed.
constexpr std::int64_t kEndGraceMs = 200;
// How often a read looks for the end of the waits when it has no event to poll.
constexpr int kEndedLookMs = 10;

// Appends what the pipe's non-blocking read end holds now; true when its writers
// have all closed it (or it cannot be read any more).
bool readAvailable(int fd, std::string& output)
{
    char block[4096];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n > 0)
            output.append(block, static_cast<std::size_t>(n));
        else if (n == 0)
            return true;
        else if (errno != EINTR)
            return errno != EAGAIN;
    }
}

// Appends what the pipe gives until its writers have all closed it (true), or until
// the deadline or the end of the waits on child programs (false), what it holds
// then included.
bool readUntilClosed(int fd, std::optional<detail::Clock::time_point> deadline, std::string& output)
{
    const int ended = detail::childWaitsEndedEvent();
    for (;;) {
        if (readAvailable(fd, output))
            return true;
        int timeout = detail::remainingMs(deadline);
        if (detail::childWaitsAreEnded() || timeout == 0)
            return false;
        if (ended < 0 && (timeout < 0 || timeout > kEndedLookMs))
            timeout = kEndedLookMs;
        pollfd p[2] = {{fd, POLLIN, 0}, {ended, POLLIN, 0}};
        if (poll(p, 2, timeout) < 0 && errno != EINTR)
            return false;
    }
}

std::vector<std::string> splitLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(output.substr(start));
            return lines;
        }
        const std::size_t cut = (end > start && output[end - 1] == '\r') ? end - 1 : end;
        lines.push_back(output.substr(start, cut - start));
        start = end + 1;
    }
}

} // namespace

CommandOutput runCommandFor(const std::string& commandLine, std::int64_t limitMs)
{
    const auto deadline = detail::deadlineIn(limitMs);
    if (detail::childWaitsAreEnded())
        return {"Error creating process"};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return {"Error creating pipe"};
    const pid_t pid = detail::spawnProgram(splitCommandLine(commandLine), {}, fds[1]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return {"Error creating process"};
    }
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    Process child = detail::adoptChild(pid);
    CommandOutput result{{}, true};
    const bool allRead = readUntilClosed(fds[0], deadline, result.output);
    close(fds[0]);
    // Output still open past the limit is held by the program or by what it started:
    // its group ends, before the program is reaped.
    const bool endedInTime = allRead && child.waitFor(detail::remainingMs(deadline));
    if (!endedInTime) {
        child.terminate(kEndGraceMs);
        child.wait();
    }
    result.finished = allRead && endedInTime;
    return result;
}

std::string runCommand(const std::string& commandLine)
{
    return runCommandFor(commandLine, -1).output;
}

bool runCommandLines(const std::string& commandLine, std::vector<std::string>& lines)
{
    lines = splitLines(runCommand(commandLine));
    return lines.size() >= 2;
}

} // namespace helmkit
