#include "wine_prefix.h"

#include "support/wait.h"

#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace winetest {

namespace fs = std::filesystem;

namespace {

// Only checks that the file exists, not that it can run; an unset PATH finds nothing, and empty
// entries are skipped so the current folder is never searched.
bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    for (const auto& folder : helmkit::split(path ? path : "", ":")) {
        std::error_code ec;
        if (!folder.empty() && fs::exists(fs::path(folder) / program, ec))
            return true;
    }
    return false;
}

// Runs the program (searched on PATH) and waits for it; its exit code, -1 when it
// cannot start or is ended after two minutes.
int runAndWait(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<std::wstring> wide;
    for (const auto& argument : arguments)
        wide.push_back(helmkit::utf8ToWide(argument));
    helmkit::Process process;
    if (!process.start(helmkit::utf8ToWide(program), wide))
        return -1;
    if (!process.waitFor(120000)) {
        // The process is reaped after terminate so that no zombie outlives the call.
        process.terminate();
        process.wait();
        return -1;
    }
    return process.exitCode().value_or(-1);
}

// The name of the folder a Wine server of the prefix works in.
std::string serverFolderName(const fs::path& prefix)
{
    struct stat info;
    if (stat(prefix.c_str(), &info) != 0)
        return {};
    // Two 64-bit hex numbers take at most 16 digits each, so with "server-" the name fits in 64
    // bytes; for example, device 0x803 and inode 0x1a2b give "server-803-1a2b".
    char name[64];
    std::snprintf(name, sizeof name, "server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    return name;
}

// Removes the folders the prefix's Wine server worked in ("server-<device>-<inode>"
// after the prefix folder, under /tmp/.wine-<uid> or, in Debian's build, under a
// /tmp/wine-XXXXXX named in the prefix), once the server has ended.
void removeServerFolders(const fs::path& prefix)
{
    const std::string name = serverFolderName(prefix);
    if (name.empty())
        return;
    std::vector<fs::path> parents{"/tmp/.wine-" + std::to_string(getuid())};
    if (const std::string named = testsupport::readFile(prefix / "wineserver"); helmkit::isPlainName(named))
        parents.push_back(fs::path("/tmp") / named);
    for (const auto& parent : parents) {
        std::error_code ec;
        fs::remove_all(parent / name, ec);
        fs::remove(parent, ec); // only when nothing else is left in it
    }
}

// Ends every process still working in the prefix. A Wine service that starts just
// as the server is told to stop outlives it and then waits forever, holding the
// test's output open (which keeps the test runner waiting too).
void killPrefixProcesses(const fs::path& prefix)
{
    const std::string wanted = "WINEPREFIX=" + prefix.string();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        // The test process itself is skipped even when its environment names the prefix.
        if (pid.find_first_not_of("0123456789") != std::string::npos || std::stoi(pid) == getpid())
            continue;
        const std::string environ = testsupport::readFile(entry.path() / "environ");
        size_t start = 0;
        while (start < environ.size()) {
            const size_t end = environ.find('\0', start);
            // Entries are NUL-separated; the whole entry must equal "WINEPREFIX=<path>", so a
            // prefix whose path merely starts with this one is not matched.
            if (environ.compare(start, end - start, wanted) == 0) {
                kill(std::stoi(pid), SIGKILL);
                break;
            }
            start = end == std::string::npos ? environ.size() : end + 1;
        }
    }
}

} // namespace

std::optional<std::string> skipReason()
{
    // WINDOWS_PROGRAMS_MISSING is a build-time string; when it is non-empty, it lists what was not
    // built.
    if (const std::string missing = WINDOWS_PROGRAMS_MISSING; !missing.empty())
        return "Windows stand-ins not built: " + missing;
    for (const char* program : {"wine", "wineboot", "wineserver"}) {
        if (!onPath(program))
            return std::string(program) + " was not found on PATH (scripts/install-deps.sh installs Wine)";
    }
    return std::nullopt;
}

fs::path windowsPrograms()
{
    return WINDOWS_PROGRAMS_DIR;
}

// folder_ is declared before path_, so it already exists when path_ is built from it.
WinePrefix::WinePrefix() : path_(folder_ / "prefix")
{
    env_.push_back(std::make_unique<testsupport::ScopedEnv>("WINEPREFIX", path_.string()));
    env_.push_back(std::make_unique<testsupport::ScopedEnv>("WINEDEBUG", "-all"));
    env_.push_back(std::make_unique<testsupport::ScopedEnv>("WINEDLLOVERRIDES", "mscoree,mshtml="));
    env_.push_back(std::make_unique<testsupport::ScopedEnv>("DISPLAY", std::nullopt));
    env_.push_back(std::make_unique<testsupport::ScopedEnv>("WAYLAND_DISPLAY", std::nullopt));
    // If the constructor throws here, env_ and folder_ are still destroyed, which restores the
    // environment and removes the folder.
    if (runAndWait("wineboot", {"-i"}) != 0)
        throw std::runtime_error("wineboot -i failed for " + path_.string());
}

WinePrefix::~WinePrefix()
{
    // The keeper is ended first; while it runs, "wineserver -w" would keep waiting.
    if (keeper_.isStarted()) {
        keeper_.terminate();
        keeper_.wait();
    }
    runAndWait("wineserver", {"-k"});
    runAndWait("wineserver", {"-w"});
    killPrefixProcesses(path_);
    removeServerFolders(path_);
}

int WinePrefix::run(const std::string& program, const std::vector<std::string>& arguments) const
{
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runAndWait("wine", command);
}

void WinePrefix::waitForServerEnd() const
{
    runAndWait("wineserver", {"-w"});
}

bool WinePrefix::keepServerRunning()
{
    const fs::path dir = folder_ / "keeper";
    fs::create_directories(dir);
    fs::copy_file(windowsPrograms() / "standin-emulator.exe", dir / "standin-emulator.exe",
                  fs::copy_options::overwrite_existing);
    // Set only around start: the keeper inherits a ten-minute sleep, and later processes do not.
    const testsupport::ScopedEnv sleep("ORVANE_STANDIN_SLEEP_MS", "600000");
    if (!keeper_.start(helmkit::utf8ToWide((dir / "standin-emulator.exe").string()), {},
                       helmkit::utf8ToWide(dir.string())))
        return false;
    return testsupport::waitFor([&dir] { return fs::exists(dir / "standin-run.json"); });
}

void WinePrefix::logWineStarts()
{
    const fs::path script = folder_ / "wine-logger";
    // The script appends its arguments to wine-starts.log in its own folder, which is folder_,
    // where regeditRuns reads them.
    folder_.write("wine-logger", "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$(dirname \"$0\")/wine-starts.log\"\nexec wine \"$@\"\n");
    // Owner read, write and execute only; any other permission bits are cleared.
    fs::permissions(script, fs::perms::owner_all);
    wineLogger_.emplace("WINE", script.string());
}

std::vector<std::string> WinePrefix::regeditRuns() const
{
    std::vector<std::string> runs;
    for (const auto& line : helmkit::split(testsupport::readFile(folder_ / "wine-starts.log"), "\n")) {
        // A prefix test: only lines that start with "regedit.exe" are kept.
        if (line.rfind("regedit.exe", 0) == 0)
            runs.push_back(line);
    }
    return runs;
}

int WinePrefix::runningServers() const
{
    // The leading "/" makes only a whole last path component match; for example, a cwd of
    // "/tmp/.wine-1000/server-803-1a2b" counts.
    const std::string wanted = "/" + serverFolderName(path_);
    int servers = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        // Processes whose cwd cannot be read set ec and count as not working there.
        const fs::path cwd = fs::read_symlink(entry.path() / "cwd", ec);
        const std::string folder = ec ? std::string() : cwd.string();
        if (folder.size() > wanted.size() && folder.compare(folder.size() - wanted.size(), wanted.size(), wanted) == 0)
            ++servers;
    }
    return servers;
}

} // namespace winetest
