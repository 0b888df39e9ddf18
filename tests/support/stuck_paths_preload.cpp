// Put in front of the C library (LD_PRELOAD) of a program under test: the paths
// named in ORVANE_TEST_STUCK_PATHS (absolute, separated by ':') behave as a mount that
// never answers, such as a stopped network share: every lookup, open, status or
// listing of a path at or below one of them waits in the call for good, and so does
// one that reaches them through a symbolic link (a link itself, or a folder on the way
// that is one). Nothing else changes.

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

const std::vector<std::string>& stuckPaths()
{
    static const std::vector<std::string> paths = [] {
        std::vector<std::string> list;
        const char* value = std::getenv("ORVANE_TEST_STUCK_PATHS");
        std::string_view rest = value ? value : "";
        while (!rest.empty()) {
            const auto end = rest.find(':');
            if (rest.substr(0, end).size() > 1)
                list.emplace_back(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
        return list;
    }();
    return paths;
}

bool under(std::string_view path, const std::string& stuck)
{
    return path.substr(0, stuck.size()) == stuck && (path.size() == stuck.size() || path[stuck.size()] == '/');
}

bool directlyStuck(std::string_view path)
{
    for (const auto& stuck : stuckPaths()) {
        if (under(path, stuck))
            return true;
    }
    return false;
}

// Whether the path, or a link on its way, leads into a stuck path; the path itself
// being a link counts only when it is followed. Links are read with the system call
// itself, which this file does not stand in front of.
bool stuck(const char* path, bool followLast = true)
{
    if (!path || stuckPaths().empty())
        return false;
    if (directlyStuck(path))
        return true;
    const std::string whole(path);
    for (std::size_t end = whole.find('/', 1);; end = whole.find('/', end + 1)) {
        const std::string part = whole.substr(0, end);
        char target[4096];
        const long length = syscall(SYS_readlinkat, AT_FDCWD, part.c_str(), target, sizeof target - 1);
        if (end == std::string::npos && !followLast)
            return false;
        if (length > 0 && directlyStuck(std::string_view(target, static_cast<std::size_t>(length))))
            return true;
        if (end == std::string::npos)
            return false;
    }
}

void waitForever()
{
    for (;;)
        ::pause();
}

template <typename Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// Waits for good when the path is stuck, else calls the C library's function of that
// name with the arguments.
template <typename Function, typename... Args>
auto passOn(const char* name, bool stuckPath, Args... args)
{
    if (stuckPath)
        waitForever();
    return next<Function>(name)(args...);
}

using Open = int (*)(const char*, int, ...);
using OpenAt = int (*)(int, const char*, int, ...);
using Stat = int (*)(const char*, struct stat*);
using Stat64 = int (*)(const char*, struct stat64*);

} // namespace

// The mode an open passes on when it makes a file, read from the open's own arguments
// into `mode`.
#define READ_OPEN_MODE(flags, mode)                                                   \
    mode_t mode = 0;                                                                  \
    if (((flags) & O_CREAT) || ((flags) & O_TMPFILE) == O_TMPFILE) {                  \
        va_list args;                                                                 \
        va_start(args, flags);                                                        \
        mode = static_cast<mode_t>(va_arg(args, int));                               \
        va_end(args);                                                                 \
    }

extern "C" {

int open(const char* path, int flags, ...)
{
    READ_OPEN_MODE(flags, mode)
    return passOn<Open>("open", stuck(path), path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    READ_OPEN_MODE(flags, mode)
    return passOn<Open>("open64", stuck(path), path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    READ_OPEN_MODE(flags, mode)
    return passOn<OpenAt>("openat", stuck(path), dir, path, flags, mode);
}

int stat(const char* path, struct stat* out)
{
    return passOn<Stat>("stat", stuck(path), path, out);
}

int stat64(const char* path, struct stat64* out)
{
    return passOn<Stat64>("stat64", stuck(path), path, out);
}

int lstat(const char* path, struct stat* out)
{
    return passOn<Stat>("lstat", stuck(path, false), path, out);
}

int lstat64(const char* path, struct stat64* out)
{
    return passOn<Stat64>("lstat64", stuck(path, false), path, out);
}

int fstatat(int dir, const char* path, struct stat* out, int flags)
{
    return passOn<int (*)(int, const char*, struct stat*, int)>(
        "fstatat", stuck(path, (flags & AT_SYMLINK_NOFOLLOW) == 0), dir, path, out, flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* out)
{
    return passOn<int (*)(int, const char*, int, unsigned int, struct statx*)>(
        "statx", stuck(path, (flags & AT_SYMLINK_NOFOLLOW) == 0), dir, path, flags, mask, out);
}

int access(const char* path, int mode)
{
    return passOn<int (*)(const char*, int)>("access", stuck(path), path, mode);
}

DIR* opendir(const char* path)
{
    return passOn<DIR* (*)(const char*)>("opendir", stuck(path), path);
}

} // extern "C"
