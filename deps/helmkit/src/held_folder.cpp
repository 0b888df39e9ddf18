/*
 * Holds an open folder descriptor and does its lookups, listing, reading and removal relative to
 * it with the *at system calls, not by full path. Every relative path it takes must be plain:
 * non-empty, not starting with a slash, with no empty, "." or ".." component. Each component is
 * opened in turn with O_NOFOLLOW and refused if it lies on another mount. removeFile and
 * removeEmptyFolder go through removeAt, which opens the parent folder below the held one and
 * hands its descriptor and the last name to a small removal function. empty() deletes contents
 * recursively through emptyFolder and removeIn, which call each other, and asks a keepGoing
 * callback before each entry.
 */
#include "helmkit/held_folder.h"

#include "helmkit/input_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace helmkit {

namespace {

// O_DIRECTORY makes a non-folder fail with ENOTDIR and O_NOFOLLOW makes a link fail with ELOOP;
// HeldFolder::open drops O_NOFOLLOW only when followLast is set.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Splits at every slash and keeps empty pieces, so "a//b" gives "a", "", "b" and "a/" gives "a",
// ""; isPlainRelativePath then rejects those empty pieces.
std::vector<std::string> components(const std::string& relative)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t slash = relative.find('/', start);
        parts.push_back(relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos)
            return parts;
        start = slash + 1;
    }
}

// What an error of opening the way to an entry says about the entry.
EntryRemoval onTheWay(int error)
{
    // ELOOP is a link on the way, ENOTDIR a non-folder, EXDEV another mount (set by openFolderIn)
    // and EINVAL a path that is not plain; all of these make the entry Refused rather than Failed.
    if (error == ENOENT)
        return EntryRemoval::NotThere;
    return error == ELOOP || error == ENOTDIR || error == EXDEV || error == EINVAL ? EntryRemoval::Refused
                                                                                   : EntryRemoval::Failed;
}

// True when the folder opened as `inner` lies on another mount than `outer`: the
// root of a file system mounted there, or of a folder bound there.
bool anotherMount(int outer, int inner)
{
    struct statx in {};
    // Stats the descriptor itself through an empty path; if that fails, the folder is treated as
    // another mount, so the caller refuses it.
    if (::statx(inner, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MNT_ID, &in) != 0)
        return true;
    // When the kernel reports that it supports the mount-root attribute, that bit alone decides.
    if (in.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT)
        return (in.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    struct statx out {};
    if (::statx(outer, "", AT_EMPTY_PATH, STATX_TYPE | STATX_MNT_ID, &out) != 0)
        return true;
    // Otherwise mount ids are compared when both calls report them, and device numbers are
    // compared as the last resort.
    if ((in.stx_mask & STATX_MNT_ID) && (out.stx_mask & STATX_MNT_ID))
        return in.stx_mnt_id != out.stx_mnt_id;
    return in.stx_dev_major != out.stx_dev_major || in.stx_dev_minor != out.stx_dev_minor;
}

// The folder of that name in the opened one, not through a link nor onto another
// mount; -1 with errno set otherwise.
int openFolderIn(int folder, const std::string& name)
{
    const int inner = ::openat(folder, name.c_str(), kFolderFlags);
    // An openat failure is returned as is, with its errno left for the caller.
    if (inner < 0 || !anotherMount(folder, inner))
        return inner;
    ::close(inner);
    // EXDEV lets onTheWay turn this case into Refused.
    errno = EXDEV;
    return -1;
}

// The names of the folder's entries, "." and ".." left out.
std::vector<std::string> entryNames(int folder)
{
    std::vector<std::string> names;
    // Opens "." again because fdopendir takes ownership of the descriptor it gets and closedir
    // closes it; the caller's descriptor stays open.
    const int listing = ::openat(folder, ".", kFolderFlags);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    // When fdopendir fails, the new descriptor is still owned here and must be closed.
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

// Declared ahead because emptyFolder and removeIn call each other for nested folders.
EntryRemoval removeIn(int folder, const std::string& name, const HeldFolder::KeepGoing& keepGoing);

// Deletes every entry of the opened folder but those kept, each relative to it.
EntryRemoval emptyFolder(int folder, const HeldFolder::KeepGoing& keepGoing, const std::vector<std::string>& keep)
{
    // Starts as Deleted and keeps the first Refused or Failed; later errors do not overwrite it,
    // and the remaining entries are still removed.
    EntryRemoval result = EntryRemoval::Deleted;
    for (const std::string& name : entryNames(folder)) {
        // Kept names are matched exactly and only at this level; nested folders are emptied with
        // an empty keep list.
        if (std::find(keep.begin(), keep.end(), name) != keep.end())
            continue;
        // Checked before each entry at every depth, since removeIn passes the same callback down.
        if (keepGoing && !keepGoing())
            return EntryRemoval::Stopped;
        switch (const EntryRemoval removal = removeIn(folder, name, keepGoing)) {
        case EntryRemoval::Deleted:
        // An entry that vanished meanwhile counts as success.
        case EntryRemoval::NotThere:
            break;
        case EntryRemoval::Stopped:
            return removal;
        case EntryRemoval::Refused:
        case EntryRemoval::Failed:
            if (result == EntryRemoval::Deleted)
                result = removal;
            break;
        }
    }
    return result;
}

// Deletes the entry of that name in the opened folder: a file or link at once, a
// folder (opened without following a link, on the same mount) emptied first.
EntryRemoval removeIn(int folder, const std::string& name, const HeldFolder::KeepGoing& keepGoing)
{
    // Unlinking is tried first; for a folder it fails with EISDIR on Linux or EPERM under POSIX,
    // and both lead to the folder path below.
    if (::unlinkat(folder, name.c_str(), 0) == 0)
        return EntryRemoval::Deleted;
    if (errno == ENOENT)
        return EntryRemoval::NotThere;
    if (errno != EISDIR && errno != EPERM)
        return EntryRemoval::Failed;
    // Opened without following a link and only on the same mount, so a link put in its place fails
    // here and becomes Refused.
    const int inner = openFolderIn(folder, name);
    if (inner < 0)
        return onTheWay(errno);
    const EntryRemoval emptied = emptyFolder(inner, keepGoing, {});
    ::close(inner);
    // A folder that was stopped, refused or failed while being emptied stays, and that result goes
    // up.
    if (emptied != EntryRemoval::Deleted)
        return emptied;
    // Removed by name relative to the parent descriptor once its contents are gone.
    if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0)
        return EntryRemoval::Deleted;
    return errno == ENOENT ? EntryRemoval::NotThere : EntryRemoval::Failed;
}

// The path's folder below the top one and its last component.
struct Way {
    // For "a/b/c" folder is "a/b" and name is "c"; for "c" folder is empty and name is "c".
    std::string folder; // empty: the top folder itself
    std::string name;
};

Way wayTo(const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    if (slash == std::string::npos)
        return {{}, relative};
    return {relative.substr(0, slash), relative.substr(slash + 1)};
}

} // namespace

// "a/b" passes; "", "/a", "a//b", "a/", "./a" and "a/.." all fail.
bool isPlainRelativePath(const std::string& relative)
{
    if (relative.empty() || relative.front() == '/')
        return false;
    for (const std::string& part : components(relative)) {
        if (part.empty() || part == "." || part == "..")
            return false;
    }
    return true;
}

std::optional<HeldFolder> HeldFolder::open(const std::string& path, int* error, bool followLast)
{
    std::string folder = path;
    // Trailing slashes are stripped, but a lone "/" stays as it is.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // O_NOFOLLOW covers only the last component; links earlier in the path are followed.
    const int fd = ::open(folder.c_str(), followLast ? kFolderFlags & ~O_NOFOLLOW : kFolderFlags);
    if (fd < 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return HeldFolder(fd);
}

std::optional<HeldFolder> HeldFolder::openBelow(const std::string& relative, int* error) const
{
    const auto fail = [error](int why) -> std::optional<HeldFolder> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!isPlainRelativePath(relative))
        return fail(EINVAL);
    // -1 means the walk is still at fd_, which is never closed here.
    int current = -1;
    for (const std::string& part : components(relative)) {
        const int next = openFolderIn(current < 0 ? fd_ : current, part);
        // errno is saved before close, which could change it.
        const int why = errno;
        if (current >= 0)
            ::close(current);
        if (next < 0)
            return fail(why);
        current = next;
    }
    // The path is non-empty and has been checked, so at least one component was opened and current
    // holds a valid descriptor.
    return HeldFolder(current);
}

// The moved-from object holds -1, so its destructor closes nothing.
HeldFolder::HeldFolder(HeldFolder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    // The old descriptor goes to other, which closes it when it is destroyed.
    std::swap(fd_, other.fd_);
    return *this;
}

HeldFolder::~HeldFolder()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::optional<FolderIdentity> HeldFolder::identity() const
{
    struct statx st {};
    // Fails for anything but a folder, since the descriptor is checked with S_ISDIR.
    if (::statx(fd_, "", AT_EMPTY_PATH, STATX_TYPE | STATX_INO | STATX_BTIME, &st) != 0 || !S_ISDIR(st.stx_mode))
        return std::nullopt;
    FolderIdentity identity{::makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino, 0};
    // Birth time is kept only when the file system reports it, else born stays 0; 2 s and 5 ns
    // give 2000000005.
    if (st.stx_mask & STATX_BTIME)
        identity.born = static_cast<std::int64_t>(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return identity;
}

std::vector<HeldFolder::Entry> HeldFolder::entries() const
{
    std::vector<Entry> listed;
    for (std::string& name : entryNames(fd_)) {
        struct stat info {};
        Entry entry{std::move(name)};
        // Links are not followed, so a link to a file is marked neither file nor folder; when
        // fstatat fails, both flags keep Entry's defaults.
        if (::fstatat(fd_, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            entry.file = S_ISREG(info.st_mode);
            entry.folder = S_ISDIR(info.st_mode);
        }
        listed.push_back(std::move(entry));
    }
    // Sorted by a byte-wise name comparison.
    std::sort(listed.begin(), listed.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return listed;
}

std::optional<std::string> HeldFolder::readSmallFile(const std::string& name, std::size_t maxBytes) const
{
    // Only a single name directly in this folder is accepted; any slash gives nothing.
    if (!isPlainRelativePath(name) || name.find('/') != std::string::npos)
        return std::nullopt;
    return InputFile(fd_, name, maxBytes).readAll();
}

EntryRemoval HeldFolder::removeAt(const std::string& relative,
                                  const std::function<EntryRemoval(int folder, const char* name)>& removal) const
{
    if (!isPlainRelativePath(relative))
        return EntryRemoval::Refused;
    const Way way = wayTo(relative);
    int error = 0;
    std::optional<HeldFolder> below;
    // The parent is opened component by component with the same link and mount checks; `below`
    // keeps it open while removal runs.
    if (!way.folder.empty() && !(below = openBelow(way.folder, &error)))
        return onTheWay(error);
    return removal(below ? below->fd() : fd_, way.name.c_str());
}

EntryRemoval HeldFolder::removeFile(const std::string& relative)
{
    return removeAt(relative, [](int folder, const char* name) {
        if (::unlinkat(folder, name, 0) == 0)
            return EntryRemoval::Deleted;
        if (errno == ENOENT)
            return EntryRemoval::NotThere;
        // A folder gives EISDIR or EPERM here and is Refused: this call never deletes a folder.
        return errno == EISDIR || errno == EPERM ? EntryRemoval::Refused : EntryRemoval::Failed;
    });
}

EntryRemoval HeldFolder::removeEmptyFolder(const std::string& relative)
{
    return removeAt(relative, [](int folder, const char* name) {
        struct stat info {};
        // Not following links means a link to a folder is Refused below rather than removed.
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? EntryRemoval::NotThere : EntryRemoval::Failed;
        if (!S_ISDIR(info.st_mode))
            return EntryRemoval::Refused;
        if (::unlinkat(folder, name, AT_REMOVEDIR) == 0)
            return EntryRemoval::Deleted;
        if (errno == ENOENT)
            return EntryRemoval::NotThere;
        // ENOTEMPTY and EEXIST both signal a non-empty folder, and EBUSY a folder in use, such as
        // a mount point.
        return errno == ENOTEMPTY || errno == EEXIST || errno == EBUSY ? EntryRemoval::Refused : EntryRemoval::Failed;
    });
}

EntryRemoval HeldFolder::empty(const KeepGoing& keepGoing, const std::vector<std::string>& keep)
{
    // The keep names apply only to direct entries of the held folder.
    return emptyFolder(fd_, keepGoing, keep);
}

} // namespace helmkit
