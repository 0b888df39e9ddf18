#include "helmkit/instance.h"

#include "helmkit/files.h"
#include "helmkit/paths.h"
#include "helmkit/regular_file.h"
#include "helmkit/strings.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace helmkit {

namespace {

// The locks' descriptors: set once at start-up, closed by releaseInstanceMutex.
std::atomic<int> g_sessionLockFd{-1};
std::atomic<int> g_dataLockFd{-1};

// The session's runtime folder: $XDG_RUNTIME_DIR when it names a folder this process
// may make files in, made (mode 0700) when missing, as Qt makes it later in the same
// start anyway: every copy then decides alike. Empty otherwise, with why in *unusable
// when it names one that cannot be made or used.
std::string runtimeFolder(std::optional<LockFailure>* unusable = nullptr)
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || runtime[0] != '/')
        return {};
    int error = 0;
    struct stat info {};
    if (createDirectories(utf8ToWide(runtime), &error)) {
        if (::stat(runtime, &info) != 0)
            error = errno;
        else if (!S_ISDIR(info.st_mode))
            error = ENOTDIR;
        else if (::access(runtime, W_OK | X_OK) != 0)
            error = errno;
    }
    if (error == 0)
        return runtime;
    if (unusable)
        *unusable = LockFailure{runtime, error};
    return {};
}

// The data folder, made with its parents when missing (a very first start may
// have none at all); empty, with why in *failure, when it cannot be.
std::string dataFolder(const std::wstring& name, LockFailure* failure = nullptr)
{
    const std::wstring data = appDataDir();
    if (data.empty()) {
        if (failure)
            *failure = LockFailure{{}, ENOENT};
        return {};
    }
    const std::wstring folder = joinPath(data, name);
    int error = 0;
    if (createDirectories(folder, &error))
        return wideToUtf8(folder);
    if (failure)
        *failure = LockFailure{wideToUtf8(folder), error};
    return {};
}

// The folder of the socket: the runtime folder, else the data folder.
std::string instanceFolder(const std::wstring& name)
{
    const std::string runtime = runtimeFolder();
    return runtime.empty() ? dataFolder(name) : runtime;
}

std::string instanceFile(const wchar_t* name, const char* extension)
{
    if (!name || !isPlainName(std::wstring(name)))
        return {};
    const std::string folder = instanceFolder(name);
    return folder.empty() ? std::string() : folder + "/" + wideToUtf8(name) + extension;
}

enum class LockState { Taken, HeldByAnother, Failed };

// Takes the exclusive lock on the file, made when missing; *fd holds it when Taken.
// A lock needs no write access, so a lock file the user may only read serves.
LockState takeLock(const std::string& path, int* fd, LockFailure* why)
{
    const OpenedFile lock = openRegularFile(path.c_str(), O_RDONLY | O_CREAT, 0600);
    if (!lock.isOpen()) {
        *why = LockFailure{path, lock.error};
        return LockState::Failed;
    }
    *fd = lock.fd;
    int rc;
    while ((rc = flock(*fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc == 0)
        return LockState::Taken;
    const int error = errno;
    close(*fd);
    *fd = -1;
    if (error == EWOULDBLOCK)
        return LockState::HeldByAnother;
    *why = LockFailure{path, error};
    return LockState::Failed;
}

// Puts the descriptor (-1: none) in the slot, closing the one it held.
void replaceLock(std::atomic<int>& slot, int fd)
{
    if (const int old = slot.exchange(fd); old >= 0)
        close(old);
}

bool sendAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

std::wstring instanceSocketPath(const wchar_t* name)
{
    return utf8ToWide(instanceFile(name, ".sock"));
}

std::string LockFailure::text() const
{
    return (path.empty() ? std::string("no data folder") : path) + ": "
        + (error != 0 ? std::strerror(error) : "not a regular file");
}

RunningCopy isAlreadyRunning(const wchar_t* name, InstanceCheck* check)
{
    InstanceCheck found;
    const auto finish = [&found, check](RunningCopy running) {
        if (check)
            *check = std::move(found);
        return running;
    };
    LockFailure why{{}, EINVAL};
    const std::string data = name && isPlainName(std::wstring(name)) ? dataFolder(name, &why) : std::string();
    if (data.empty()) {
        found.dataLock = why;
        return finish(RunningCopy::None);
    }
    const std::string file = "/" + wideToUtf8(name) + ".lock";

    const std::string runtime = runtimeFolder(&found.sessionLock);
    int sessionFd = -1;
    if (!runtime.empty() && runtime != data) {
        switch (takeLock(runtime + file, &sessionFd, &why)) {
        case LockState::Taken:
            break;
        case LockState::HeldByAnother:
            return finish(RunningCopy::InThisSession);
        case LockState::Failed:
            // The data folder's lock alone keeps a second copy off the library.
            found.sessionLock = why;
            break;
        }
    }
    int dataFd = -1;
    const LockState library = takeLock(data + file, &dataFd, &why);
    if (library != LockState::Taken) {
        if (sessionFd >= 0)
            close(sessionFd);
        if (library == LockState::Failed) {
            found.dataLock = why;
            return finish(RunningCopy::None);
        }
        // Without the session's lock the copy that holds the data folder is taken for
        // one of this session, which listens where this copy looks.
        return finish(sessionFd >= 0 ? RunningCopy::InAnotherSession : RunningCopy::InThisSession);
    }
    replaceLock(g_sessionLockFd, sessionFd);
    replaceLock(g_dataLockFd, dataFd);
    return finish(RunningCopy::None);
}

bool activateRunningInstance(const wchar_t* name)
{
    const std::string path = instanceFile(name, ".sock");
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool sent = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                      sendAll(fd, kActivateMessage, sizeof kActivateMessage - 1);
    close(fd);
    return sent;
}

void releaseInstanceMutex()
{
    replaceLock(g_sessionLockFd, -1);
    replaceLock(g_dataLockFd, -1);
}

} // namespace helmkit
