/*
 * Lets tests take folders out of reach in two ways. UnreachablePath records an absolute path and
 * an errno in a process-wide list guarded by a mutex. The stat, lstat, stat64, lstat64, statx and
 * opendir defined at the end consult that list through failureOf. For the path or anything below
 * it they fail with that errno; otherwise they forward to the next definition found with
 * dlsym(RTLD_NEXT). UnfoundFolders uses UnreachablePath for the lookup-error ways. For EmptyFolder
 * and DanglingLink it instead moves each folder into its own TempDir and puts an empty folder or a
 * dangling link in its place, and comeBack() moves them back in reverse order.
 */
#include "unfound_folders.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

struct Failures {
    std::mutex mutex;
    // Entries are searched in insertion order and the first prefix that matches decides the error,
    // so overlapping paths answer with the earlier one's error.
    std::vector<std::pair<std::string, int>> paths; // each with the error its lookups get
};

Failures& failures()
{
    static Failures instance;
    return instance;
}

// The error for lookups of the path; 0 when they go to the C library.
int failureOf(const char* path)
{
    // Only absolute prefixes are ever stored, so null and relative paths are never failed and skip
    // the lock.
    if (!path || path[0] != '/')
        return 0;
    const std::string_view asked(path);
    Failures& all = failures();
    std::lock_guard lock(all.mutex);
    for (const auto& [failing, error] : all.paths) {
        // The match is by whole path components. With /mnt/share stored, /mnt/share and
        // /mnt/share/a fail, but /mnt/shared does not, because the character after the prefix is d
        // rather than a slash.
        if (asked.substr(0, failing.size()) == failing
            && (asked.size() == failing.size() || asked[failing.size()] == '/'))
            return error;
    }
    return 0;
}

template <class Function>
Function next(const char* name)
{
    // RTLD_NEXT finds the next definition after this object in the lookup order, the C library's,
    // so the wrappers below never call themselves.
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

UnreachablePath::UnreachablePath(std::filesystem::path path, int error)
{
    // lexically_normal keeps a trailing separator, so /a/./b/ becomes /a/b/. The loop trims it to
    // /a/b, the form failureOf compares against; the root / keeps its single slash.
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    path_ = text;
    std::lock_guard lock(failures().mutex);
    failures().paths.emplace_back(std::move(text), error);
}

UnreachablePath::~UnreachablePath()
{
    std::lock_guard lock(failures().mutex);
    auto& paths = failures().paths;
    // Erases only the first entry whose text equals this object's path, so a second object for the
    // same path keeps an entry in the list.
    const auto mine = std::find_if(paths.begin(), paths.end(), [this](const auto& entry) {
        return entry.first == path_.string();
    });
    if (mine != paths.end())
        paths.erase(mine);
}

std::vector<Unfound> everyUnfound()
{
    // The enum's declaration order, so tables of cases list the ways in that order.
    return {Unfound::EmptyFolder, Unfound::DanglingLink, Unfound::NoPermission, Unfound::IoError,
            Unfound::NotConnected};
}

std::string nameOf(Unfound how)
{
    switch (how) {
    case Unfound::EmptyFolder:
        return "EmptyFolder";
    case Unfound::DanglingLink:
        return "DanglingLink";
    case Unfound::NoPermission:
        return "NoPermission";
    case Unfound::IoError:
        return "IoError";
    case Unfound::NotConnected:
        return "NotConnected";
    }
    // Reached only for a value outside the enumerators; it gives an empty name.
    return {};
}

namespace {

int lookupErrorOf(Unfound how)
{
    switch (how) {
    case Unfound::NoPermission:
        return EACCES;
    case Unfound::IoError:
        return EIO;
    case Unfound::NotConnected:
        return ENOTCONN;
    default:
        // EmptyFolder and DanglingLink have no lookup error, and 0 sends the constructor to the
        // branch that moves the folders.
        return 0;
    }
}

} // namespace

UnfoundFolders::UnfoundFolders(std::vector<std::filesystem::path> folders, Unfound how)
{
    namespace fs = std::filesystem;
    for (const fs::path& folder : folders) {
        const fs::path plain = folder.lexically_normal();
        // A path ending in a slash normalizes to an empty filename. Taking the parent turns /a/b/
        // into /a/b, so that rename and the placeholder act on the folder itself.
        folders_.push_back(plain.has_filename() ? plain : plain.parent_path());
    }
    // The lookup-error ways leave the files in place and isAway_ false, so comeBack() then only
    // drops the UnreachablePath objects.
    if (const int error = lookupErrorOf(how)) {
        for (const fs::path& folder : folders_)
            unreachable_.push_back(std::make_unique<UnreachablePath>(folder, error));
        return;
    }
    for (size_t i = 0; i < folders_.size(); ++i) {
        // Folder i goes to away_/i, where awayOf(i) finds it again. fs::rename throws
        // filesystem_error when it cannot make the move.
        fs::rename(folders_[i], awayOf(i));
        if (how == Unfound::EmptyFolder)
            fs::create_directory(folders_[i]);
        else
            fs::create_directory_symlink(away_.path() / "unplugged", folders_[i]);
    }
    isAway_ = true;
}

UnfoundFolders::~UnfoundFolders()
{
    comeBack();
}

void UnfoundFolders::comeBack()
{
    // Dropping the UnreachablePath objects ends their failures before any folder is touched.
    unreachable_.clear();
    if (!isAway_)
        return;
    // Cleared before the loop, so a later call, such as the destructor's after an explicit
    // comeBack(), does nothing.
    isAway_ = false;
    // Undoes the moves in the reverse of the constructor's order. remove_all first deletes the
    // placeholder, removing a link itself rather than its target, so that rename finds the
    // original place free.
    for (size_t i = folders_.size(); i-- > 0;) {
        std::filesystem::remove_all(folders_[i]);
        std::filesystem::rename(awayOf(i), folders_[i]);
    }
}

std::filesystem::path UnfoundFolders::awayOf(size_t folder) const
{
    return away_.path() / std::to_string(folder);
}

} // namespace testsupport

// The C library's entry points, failing for the paths above.
#define FAIL_FOR_UNREACHABLE(path, failed)                            \
    if (const int error = testsupport::failureOf(path); error != 0) { \
        errno = error;                                                \
        return failed;                                                \
    }

extern "C" {

// Each wrapper tests the path first. A failing path sets errno and returns the failure value
// without reaching the C library. The real function is looked up once, on first use, through a
// function-local static.
int stat(const char* __restrict path, struct stat* __restrict info) __THROW
{
    FAIL_FOR_UNREACHABLE(path, -1)
    static const auto real = testsupport::next<int (*)(const char*, struct stat*)>("stat");
    return real(path, info);
}

int lstat(const char* __restrict path, struct stat* __restrict info) __THROW
{
    FAIL_FOR_UNREACHABLE(path, -1)
    static const auto real = testsupport::next<int (*)(const char*, struct stat*)>("lstat");
    return real(path, info);
}

int stat64(const char* __restrict path, struct stat64* __restrict info) __THROW
{
    FAIL_FOR_UNREACHABLE(path, -1)
    static const auto real = testsupport::next<int (*)(const char*, struct stat64*)>("stat64");
    return real(path, info);
}

int lstat64(const char* __restrict path, struct stat64* __restrict info) __THROW
{
    FAIL_FOR_UNREACHABLE(path, -1)
    static const auto real = testsupport::next<int (*)(const char*, struct stat64*)>("lstat64");
    return real(path, info);
}

// Only path is checked, not dirFd. A path relative to the descriptor is relative and so is never
// failed.
int statx(int dirFd, const char* __restrict path, int flags, unsigned int mask, struct statx* __restrict info) __THROW
{
    FAIL_FOR_UNREACHABLE(path, -1)
    static const auto real = testsupport::next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    return real(dirFd, path, flags, mask, info);
}

// Listings fail with the same errno as lookups; nullptr is opendir's failure value.
DIR* opendir(const char* path)
{
    FAIL_FOR_UNREACHABLE(path, nullptr)
    static const auto real = testsupport::next<DIR* (*)(const char*)>("opendir");
    return real(path);
}

} // extern "C"
