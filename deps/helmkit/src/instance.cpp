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

// The lock's descriptor: set once at start-up, closed by releaseInstanceMutex.
std::atomic<int> g_lockFd{-1};

// The folder for the lock and the socket, made with its parents when missing (a
// very first start may have no data folder at all); empty when none.
std::string instanceFolder(const std::wstring& name)
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        return runtime;
    const std::wstring data = appDataDir();
    if (data.empty())
        return {};
    const std::wstring folder = joinPath(data, name);
    return createDirectories(folder) ? wideToUtf8(folder) : std::string();
}

std::string instanceFile(const wchar_t* name, const char* extension)
{
    if (!name || !isPlainName(std::wstring(name)))
        return {};
    const std::string folder = instanceFolder(name);
    return folder.empty() ? std::string() : folder + "/" + wideToUtf8(name) + extension;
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

bool isAlreadyRunning(const wchar_t* name, std::string* failure)
{
    auto fail = [failure](const std::string& why) {
        if (failure)
            *failure = why;
        return false;
    };
    if (failure)
        failure->clear();
    const std::string path = instanceFile(name, ".lock");
    if (path.empty())
        return fail("no folder for the instance lock");
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return fail(path + ": " + std::strerror(errno));
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            return true;
        return fail(path + ": " + std::strerror(error));
    }
    if (const int old = g_lockFd.exchange(fd); old >= 0)
        close(old);
    return false;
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
    if (const int fd = g_lockFd.exchange(-1); fd >= 0)
        close(fd);
}

} // namespace helmkit
