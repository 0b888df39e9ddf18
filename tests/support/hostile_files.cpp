/*
 * Puts hostile shapes at a path for tests of file readers. putHostileFile clears the path, then
 * makes one shape; each failure goes to `why` through a helper that returns false, so every branch
 * reads as success or the recorded reason.
 */
#include "support/hostile_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

namespace testsupport {

namespace fs = std::filesystem;

namespace {

// A file even root may not open for reading: the kernel checks these write-only
// settings against their mode for root too.
std::string rootUnreadableFile()
{
    // An open that succeeds means this process may read the file, so it is no use; an error other
    // than EACCES, such as a missing file, also moves on to the next candidate.
    for (const char* candidate : {"/proc/sys/vm/compact_memory", "/proc/sys/vm/drop_caches"}) {
        const int fd = ::open(candidate, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            continue;
        }
        if (errno == EACCES)
            return candidate;
    }
    return {};
}

} // namespace

const std::vector<HostileFile>& hostileFiles()
{
    static const std::vector<HostileFile> shapes{HostileFile::Folder, HostileFile::Fifo, HostileFile::Unreadable,
                                                 HostileFile::Endless};
    return shapes;
}

std::string nameOf(HostileFile shape)
{
    switch (shape) {
    case HostileFile::Folder:
        return "Folder";
    case HostileFile::Fifo:
        return "Fifo";
    case HostileFile::Unreadable:
        return "Unreadable";
    case HostileFile::Endless:
        return "Endless";
    }
    // Reached only for a value outside the enum, which has no name.
    return {};
}

bool putHostileFile(HostileFile shape, const fs::path& path, std::string* why)
{
    std::error_code ec;
    // Errors go to ec and are not checked: a path that was not there is the usual case.
    fs::remove_all(path, ec);
    fs::create_directories(path.parent_path(), ec);
    const auto failed = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    switch (shape) {
    case HostileFile::Folder:
        fs::create_directories(path / "inside", ec);
        return !ec || failed(ec.message());
    case HostileFile::Fifo:
        return ::mkfifo(path.c_str(), 0600) == 0 || failed("mkfifo failed");
    case HostileFile::Endless:
        fs::create_symlink("/dev/zero", path, ec);
        return !ec || failed(ec.message());
    case HostileFile::Unreadable:
        // Mode bits stop an ordinary user, but root reads a mode-000 file anyway, so root gets a
        // link to a kernel setting instead.
        if (::geteuid() != 0) {
            std::ofstream(path) << "[Set]\n";
            fs::permissions(path, fs::perms::none, ec);
            return !ec || failed(ec.message());
        }
        if (const std::string file = rootUnreadableFile(); !file.empty()) {
            fs::create_symlink(file, path, ec);
            return !ec || failed(ec.message());
        }
        return failed("no file here that root may not read");
    }
    return failed("unknown shape");
}

} // namespace testsupport
