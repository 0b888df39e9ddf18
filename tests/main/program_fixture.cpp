/*
 * Runs the built program for tests and finds its copies by scanning /proc for processes with this
 * test's executable and HOME. run() sets the exit-code hook, waits up to 30 seconds and terminates
 * a program that overruns. TearDown ends every copy still running before the isolated home is
 * removed.
 */
#include "program_fixture.h"

#include <helmkit/instance.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <csignal>
#include <sstream>

namespace fs = std::filesystem;

namespace maintest {

void ProgramRun::TearDown()
{
    // Copies must be gone before the base TearDown removes the home they write into.
    for (const int pid : runningCopies())
        endCopy(pid);
    IsolatedHome::TearDown();
}

std::string ProgramRun::logText() const
{
    return testsupport::readFilesInOrder(dataDir() / "logs");
}

int ProgramRun::logLines(const std::string& text) const
{
    std::istringstream lines(logText());
    // Counts lines, not occurrences: two starts each log "interior version" once, which gives 2.
    int count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}

fs::path ProgramRun::instanceSocket() const
{
    return helmkit::wideToUtf8(helmkit::instanceSocketPath(L"Orvane"));
}

std::optional<int> ProgramRun::run(std::optional<int> exitCode, const fs::path& program)
{
    testsupport::ScopedEnv hook("ORVANE_TEST_EXIT_CODE",
                                exitCode ? std::optional(std::to_string(*exitCode)) : std::nullopt);
    helmkit::Process process;
    if (!process.start(helmkit::utf8ToWide(program.string())))
        return std::nullopt;
    if (!process.waitFor(30000)) {
        process.terminate();
        return std::nullopt;
    }
    return process.exitCode();
}

std::vector<int> ProgramRun::runningCopies() const
{
    // Canonical, because /proc/<pid>/exe links to the resolved executable path.
    const fs::path program = fs::canonical(ORVANE_PROGRAM);
    const std::string home = "HOME=" + this->home().string();
    std::vector<int> pids;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit names under /proc are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::error_code linkError;
        // Processes that vanished or cannot be read give an empty path through linkError and are
        // skipped.
        if (fs::read_symlink(entry.path() / "exe", linkError) != program)
            continue;
        const std::string env = testsupport::readFile(entry.path() / "environ");
        // environ is NUL-separated. The entry must start the block or follow a NUL, and must end
        // in a NUL, so HOME=/h does not match HOME=/h2.
        if (env.find('\0' + home + '\0') != std::string::npos || env.rfind(home + '\0', 0) == 0)
            pids.push_back(std::stoi(name));
    }
    return pids;
}

void ProgramRun::endCopy(int pid) const
{
    ::kill(pid, SIGTERM);
    // The exe link disappears once the process is gone.
    waitFor([pid] { return !fs::exists("/proc/" + std::to_string(pid) + "/exe"); });
}

} // namespace maintest
