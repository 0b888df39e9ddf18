/*
 * Creates folders the program may later delete only while they are still its own. A folder made
 * here gets a mark file holding a random token, and its device and inode are recorded together
 * with that token. Removal opens the folder through its parent and checks the identity and the
 * token. It then empties the folder and checks again that the name in the parent still leads to
 * the same device and inode. Only then does it remove the mark and the folder.
 */
#include "helmkit/own_folder.h"

#include "helmkit/files.h"
#include "helmkit/random.h"

#include "fs_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace helmkit {

namespace {

constexpr int kTokenLength = 32;
// A mark file holds its token and nothing else.
constexpr std::size_t kMarkBytes = 256;

// Normalises the path and drops a trailing separator so filename() yields the last component:
// "/data/run/" becomes "/data/run", while a bare root keeps an empty filename that callers reject.
std::filesystem::path plainFolderPath(const std::wstring& path)
{
    std::filesystem::path folder = detail::toFsPath(path).lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path();
    return folder;
}

bool writeMark(int folder, const std::string& token)
{
    // O_EXCL fails when a mark already exists and O_NOFOLLOW refuses a symlink in its place, so
    // the token only lands in a file created here, readable by the owner alone.
    const int fd = ::openat(folder, kFolderMarkName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < token.size()) {
        const ssize_t n = ::write(fd, token.data() + done, token.size() - done);
        // An interrupted write is retried, a short write continues from done, and an error or
        // zero-byte write ends the loop with the token incomplete.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // The mark counts only when every byte is written and flushed; otherwise the partial file is
    // unlinked so no stale mark is left.
    const bool written = done == token.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!written)
        ::unlinkat(folder, kFolderMarkName, 0);
    return written;
}

} // namespace

MadeFolder makeOwnFolder(const std::wstring& path)
{
    MadeFolder result;
    const std::filesystem::path folder = plainFolderPath(path);
    const std::string name = folder.filename().string();
    // "." or ".." would name an existing folder rather than a new one, so nothing is made and the
    // result stays empty.
    if (name.empty() || name == "." || name == "..")
        return result;
    const std::filesystem::path parentPath = folder.parent_path();
    if (!parentPath.empty())
        createDirectories(detail::fromFsPath(parentPath));
    // A path with no parent, such as "cache", is made in the working folder.
    auto parent = HeldFolder::open(parentPath.empty() ? std::string(".") : parentPath.string());
    if (!parent)
        return result;
    // A folder that already exists is still opened and its identity returned, but made stays
    // false, so it gets no mark.
    const bool made = ::mkdirat(parent->fd(), name.c_str(), 0700) == 0;
    auto held = parent->openBelow(name);
    if (!held)
        return result;
    result.identity = held->identity();
    const std::string token = randomAlnumString(kTokenLength);
    // A mark is written only into a folder this call created and whose identity is known; if
    // writing fails, result.mark stays empty while identity stays set.
    if (made && result.identity && writeMark(held->fd(), token))
        result.mark = FolderMark{*result.identity, token};
    return result;
}

std::optional<FolderIdentity> folderIdentity(const std::wstring& path)
{
    if (path.empty())
        return std::nullopt;
    const auto held = HeldFolder::open(detail::toFsPath(path).string(), nullptr, true);
    return held ? held->identity() : std::nullopt;
}

bool carriesMark(const HeldFolder& folder, const FolderMark& mark)
{
    if (mark.token.empty() || folder.identity() != mark.identity)
        return false;
    // The mark is read with a kMarkBytes limit and must equal the token exactly.
    return folder.readSmallFile(kFolderMarkName, kMarkBytes) == mark.token;
}

FolderDeletion removeOwnFolder(const std::wstring& path, const FolderMark& mark,
                               const std::function<bool()>& keepGoing)
{
    const std::filesystem::path folder = plainFolderPath(path);
    const std::string name = folder.filename().string();
    if (name.empty() || name == "." || name == "..")
        return FolderDeletion::Replaced;
    int error = 0;
    auto parent = HeldFolder::open(folder.parent_path().string(), &error);
    if (!parent)
        return error == ENOENT ? FolderDeletion::NotThere : FolderDeletion::Incomplete;
    auto own = parent->openBelow(name, &error);
    if (!own)
        return error == ENOENT ? FolderDeletion::NotThere : FolderDeletion::Replaced;
    // A folder without the matching identity and token is treated as another's and left untouched.
    if (!carriesMark(*own, mark))
        return FolderDeletion::Replaced;
    // Everything but the mark file goes first, so a removal stopped partway leaves the folder
    // still carrying its mark, and a later call can resume.
    switch (own->empty(keepGoing, {kFolderMarkName})) {
    case EntryRemoval::Stopped:
        return FolderDeletion::Stopped;
    case EntryRemoval::Refused:
    case EntryRemoval::Failed:
        return FolderDeletion::Incomplete;
    case EntryRemoval::Deleted:
    case EntryRemoval::NotThere:
        break;
    }
    // The name may have been given to another folder meanwhile: only the opened one,
    // now holding its mark alone, goes.
    struct stat there {};
    if (::fstatat(parent->fd(), name.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(there.st_mode)
        || there.st_dev != mark.identity.device || there.st_ino != mark.identity.inode)
        return FolderDeletion::Replaced;
    // Any outcome but Failed, including a mark already gone, lets the removal go on.
    if (own->removeFile(kFolderMarkName) == EntryRemoval::Failed)
        return FolderDeletion::Incomplete;
    return ::unlinkat(parent->fd(), name.c_str(), AT_REMOVEDIR) == 0 ? FolderDeletion::Deleted
                                                                      : FolderDeletion::Incomplete;
}

// Finds the device of the nearest existing ancestor. For "/mnt/x/new/sub" with only "/mnt/x"
// present, the walk stats sub, then new, then x, and returns x's device. Errors other than a
// missing component, or running out of parents, give no answer.
std::optional<std::uint64_t> deviceWhere(const std::wstring& path)
{
    std::filesystem::path at = plainFolderPath(path);
    for (;;) {
        struct stat info {};
        if (::stat(at.c_str(), &info) == 0)
            return static_cast<std::uint64_t>(info.st_dev);
        if (errno != ENOENT && errno != ENOTDIR)
            return std::nullopt;
        if (!at.has_relative_path())
            return std::nullopt;
        at = at.parent_path();
    }
}

} // namespace helmkit
