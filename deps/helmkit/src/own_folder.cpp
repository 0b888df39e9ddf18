#include "helmkit/own_folder.h"

#include "fs_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace helmkit {

namespace {

// The identity of what the path names relative to the folder (AT_FDCWD: the current
// folder); flags as statx takes them. Nothing when it cannot be looked at, or is no
// folder.
std::optional<FolderIdentity> identityAt(int folder, const char* path, int flags)
{
    struct statx st {};
    if (::statx(folder, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0 || !S_ISDIR(st.stx_mode))
        return std::nullopt;
    FolderIdentity identity{::makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, 0};
    if (st.stx_mask & STATX_BTIME)
        identity.born = static_cast<std::int64_t>(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return identity;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

enum class Emptied { All, SomeLeft, Stopped };

// The names of the folder's entries, "." and ".." left out; the folder's
// descriptor stays open.
std::vector<std::string> entryNames(int folder)
{
    std::vector<std::string> names;
    const int listing = ::dup(folder);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// Deletes everything in the opened folder, each entry relative to it: a folder is
// opened without following a link and emptied the same way before it goes.
Emptied emptyFolder(int folder, const std::function<bool()>& keepGoing)
{
    bool left = false;
    for (const std::string& name : entryNames(folder)) {
        if (keepGoing && !keepGoing())
            return Emptied::Stopped;
        if (::unlinkat(folder, name.c_str(), 0) == 0)
            continue;
        if (errno != EISDIR && errno != EPERM) {
            left = left || errno != ENOENT;
            continue;
        }
        Descriptor inner(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (inner.get() < 0) {
            left = true;
            continue;
        }
        const Emptied emptied = emptyFolder(inner.get(), keepGoing);
        if (emptied == Emptied::Stopped)
            return emptied;
        if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) != 0)
            left = true;
    }
    return left ? Emptied::SomeLeft : Emptied::All;
}

} // namespace

std::optional<FolderIdentity> folderIdentity(const std::wstring& path)
{
    if (path.empty())
        return std::nullopt;
    return identityAt(AT_FDCWD, detail::toFsPath(path).c_str(), 0);
}

FolderDeletion removeOwnFolder(const std::wstring& path, const FolderIdentity& identity,
                               const std::function<bool()>& keepGoing)
{
    std::filesystem::path folder = detail::toFsPath(path).lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path();
    const std::string name = folder.filename().string();
    if (name.empty() || name == "." || name == "..")
        return FolderDeletion::Replaced;
    Descriptor parent(::open(folder.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return errno == ENOENT ? FolderDeletion::NotThere : FolderDeletion::Incomplete;
    Descriptor own(::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (own.get() < 0)
        return errno == ENOENT ? FolderDeletion::NotThere : FolderDeletion::Replaced;
    if (identityAt(own.get(), "", AT_EMPTY_PATH) != identity)
        return FolderDeletion::Replaced;
    switch (emptyFolder(own.get(), keepGoing)) {
    case Emptied::Stopped:
        return FolderDeletion::Stopped;
    case Emptied::SomeLeft:
        return FolderDeletion::Incomplete;
    case Emptied::All:
        break;
    }
    // The name may have been given to another folder meanwhile: only the opened one goes.
    if (identityAt(parent.get(), name.c_str(), AT_SYMLINK_NOFOLLOW) != identity)
        return FolderDeletion::Replaced;
    return ::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) == 0 ? FolderDeletion::Deleted
                                                                      : FolderDeletion::Incomplete;
}

} // namespace helmkit
