#include "helmkit/process.h"

#include "spawn.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace helmkit {

namespace {

std::string readAll(int fd)
{
    std::string output;
    char block[4096];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n > 0)
            output.append(block, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            return output;
    }
}

void reap(pid_t pid)
{
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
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

std::string runCommand(const std::string& commandLine)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return "Error creating pipe";
    const pid_t pid = detail::spawnProgram(splitCommandLine(commandLine), {}, fds[1]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return "Error creating process";
    }
    std::string output = readAll(fds[0]);
    close(fds[0]);
    reap(pid);
    return output;
}

bool runCommandLines(const std::string& commandLine, std::vector<std::string>& lines)
{
    lines = splitLines(runCommand(commandLine));
    return lines.size() >= 2;
}

} // namespace helmkit
