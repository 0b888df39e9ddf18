#include "helmkit/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace helmkit {

namespace {

// The refusal of what is no regular file.
OpenedFile refusalOf(const struct stat& info)
{
    return OpenedFile{-1, S_ISDIR(info.st_mode) ? EISDIR : 0};
}

// The file at the path relative to the folder, its last component followed when it
// is a link only with followLink.
OpenedFile openAt(int folder, const char* path, int flags, mode_t mode, bool followLink)
{
    struct stat info {};
    if (::fstatat(folder, path, &info, followLink ? 0 : AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(info.st_mode))
            return refusalOf(info);
    } else if (errno != ENOENT || (flags & O_CREAT) == 0) {
        return OpenedFile{-1, errno};
    }
    const int noLink = followLink ? 0 : O_NOFOLLOW;
    const int fd = ::openat(folder, path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | noLink, mode);
    if (fd < 0) {
        // A FIFO without a reader, put there since the look, refuses a writer so.
        return OpenedFile{-1, errno == ENXIO ? 0 : errno};
    }
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return OpenedFile{-1, error};
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return refusalOf(info);
    }
    return OpenedFile{fd, 0, info.st_size};
}

} // namespace

OpenedFile openRegularFile(const char* path, int flags, mode_t mode)
{
    return openAt(AT_FDCWD, path, flags, mode, true);
}

OpenedFile openRegularFileIn(int folder, const char* name, int flags, mode_t mode)
{
    return openAt(folder, name, flags, mode, false);
}

} // namespace helmkit
