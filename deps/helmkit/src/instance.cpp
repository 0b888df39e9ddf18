#include "helmkit/instance.h"

#include "helmkit/files.h"
#include "helmkit/paths.h"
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

// The session's runtime folder; empty when none is set.
std::string runtimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && runtime[0] == '/' ? std::string(runtime) : std::string();
}

// The data folder, made with its parents when missing (a very first start may
// have none at all); empty when it cannot be.
std::string dataFolder(const std::wstring& name)
{
    const std::wstring data = appDataDir();
    if (data.empty())
        return {};
    const std::wstring folder = joinPath(data, name);
    return createDirectories(folder) ? wideToUtf8(folder) : std::string();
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
LockState takeLock(const std::string& path, int* fd, std::string* why)
{
    *fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0600);
    if (*fd < 0) {
        *why = path + ": " + std::strerror(errno);
        return LockState::Failed;
    }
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
    *why = path + ": " + std::strerror(error);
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

RunningCopy isAlreadyRunning(const wchar_t* name, std::string* failure)
{
    auto fail = [failure](const std::string& why) {
        if (failure)
            *failure = why;
        return RunningCopy::None;
    };
    if (failure)
        failure->clear();
    if (!name || !isPlainName(std::wstring(name)))
        return fail("no folder for the instance lock");
    const std::string data = dataFolder(name);
    if (data.empty())
        return fail("no folder for the instance lock");
    const std::string file = "/" + wideToUtf8(name) + ".lock";
    std::string why;

    const std::string runtime = runtimeFolder();
    int sessionFd = -1;
    if (!runtime.empty() && runtime != data) {
        switch (takeLock(runtime + file, &sessionFd, &why)) {
        case LockState::Taken:
            break;
        case LockState::HeldByAnother:
            return RunningCopy::InThisSession;
        case LockState::Failed:
            return fail(why);
        }
    }
    int dataFd = -1;
    const LockState library = takeLock(data + file, &dataFd, &why);
    if (library != LockState::Taken) {
        if (sessionFd >= 0)
            close(sessionFd);
        if (library == LockState::Failed)
            return fail(why);
        // Without a runtime folder the copy that holds the data folder listens there.
        return sessionFd >= 0 ? RunningCopy::InAnotherSession : RunningCopy::InThisSession;
    }
    replaceLock(g_sessionLockFd, sessionFd);
    replaceLock(g_dataLockFd, dataFd);
    return RunningCopy::None;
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
