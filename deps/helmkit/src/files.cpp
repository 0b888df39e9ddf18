#include "helmkit/files.h"

#include "fs_path.h"
#include "report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace helmkit {

using detail::toFsPath;

namespace {

std::wstring errorText(const std::exception& error)
{
    return utf8ToWide(error.what());
}

// Hands the system's error number of a failure to the caller that asked for it: the
// file system's own, or EIO for any other exception.
void noteError(int* out, const std::exception& error)
{
    if (!out)
        return;
    const auto* failed = dynamic_cast<const std::filesystem::filesystem_error*>(&error);
    *out = failed && failed->code().value() != 0 ? failed->code().value() : EIO;
}

void noteError(int* out, int error)
{
    if (out)
        *out = error;
}

fs::path withoutTrailingSeparator(const fs::path& path)
{
    if (!path.has_filename() && path.has_relative_path())
        return path.parent_path();
    return path;
}

// A name beside target that nothing uses yet, for building a replacement or
// keeping the old entry while the new one is put in place.
fs::path unusedSiblingPath(const fs::path& target)
{
    static std::atomic<unsigned> counter{0};
    std::string stem = ".";
    stem.append(target.filename().string()).append(".tmp-").append(std::to_string(::getpid())).append("-");
    for (;;) {
        fs::path candidate = target.parent_path() / (stem + std::to_string(++counter));
        if (!fs::exists(fs::symlink_status(candidate)))
            return candidate;
    }
}

// True when inner lies strictly below outer once links are resolved.
bool isStrictlyBelow(const fs::path& inner, const fs::path& outer)
{
    const fs::path rel = fs::weakly_canonical(inner).lexically_relative(fs::weakly_canonical(outer));
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

// Moves replacement to target, replacing whatever is at target. A file replaces a
// file in one step; otherwise the old entry is moved aside first and put back when
// the replacement cannot be moved in.
void putInPlace(const fs::path& replacement, const fs::path& target)
{
    const fs::file_status targetStatus = fs::symlink_status(target);
    if (!fs::exists(targetStatus)
        || (!fs::is_directory(targetStatus) && !fs::is_directory(fs::symlink_status(replacement)))) {
        fs::rename(replacement, target);
        return;
    }
    const fs::path old = unusedSiblingPath(target);
    fs::rename(target, old);
    try {
        fs::rename(replacement, target);
    } catch (...) {
        std::error_code ignored;
        fs::rename(old, target, ignored);
        throw;
    }
    std::error_code ignored;
    fs::remove_all(old, ignored);
}

// Copies source under a temporary name beside target, then puts it in place, so
// that target is never lost or left half-copied.
void copyIntoPlace(const fs::path& source, const fs::path& target, fs::copy_options options)
{
    const fs::path temporary = unusedSiblingPath(target);
    try {
        fs::copy(source, temporary, options | fs::copy_options::recursive);
        putInPlace(temporary, target);
    } catch (...) {
        std::error_code ignored;
        fs::remove_all(temporary, ignored);
        throw;
    }
}

// A move to another file system replaces only what rename would replace: a
// non-folder by a non-folder, an empty folder by a folder.
void checkReplaceableByMove(const fs::path& source, const fs::path& target)
{
    const fs::file_status targetStatus = fs::symlink_status(target);
    if (!fs::exists(targetStatus))
        return;
    const bool sourceIsDir = fs::is_directory(fs::symlink_status(source));
    std::errc refusal{};
    if (fs::is_directory(targetStatus) && !sourceIsDir)
        refusal = std::errc::is_a_directory;
    else if (fs::is_directory(targetStatus) && !fs::is_empty(target))
        refusal = std::errc::directory_not_empty;
    else if (!fs::is_directory(targetStatus) && sourceIsDir)
        refusal = std::errc::not_a_directory;
    if (refusal != std::errc{})
        throw fs::filesystem_error("rename", source, target, std::make_error_code(refusal));
}

} // namespace

bool exists(const std::wstring& path)
{
    std::error_code ec;
    return !path.empty() && fs::exists(toFsPath(path), ec);
}

Presence presence(const std::wstring& path)
{
    const fs::path target = toFsPath(path);
    struct stat info {};
    if (path.empty())
        return Presence::Absent;
    if (::stat(target.c_str(), &info) == 0)
        return Presence::Present;
    // The first entry on the way that is not there tells why.
    fs::path entry;
    for (const fs::path& part : target) {
        if (part.empty())
            continue;
        entry /= part;
        if (::lstat(entry.c_str(), &info) != 0)
            return errno == ENOENT || errno == ENOTDIR ? Presence::Absent : Presence::Unreachable;
        if (::stat(entry.c_str(), &info) != 0)
            return Presence::Unreachable;
    }
    return Presence::Present;
}

bool removePath(const std::wstring& path)
{
    try {
        const fs::path target = toFsPath(path);
        const fs::file_status status = fs::symlink_status(target);
        if (!fs::exists(status))
            return false;
        if (fs::is_directory(status)) {
            for (const std::wstring& entry : listEntries(path))
                removePath(entry);
        }
        fs::remove(target);
        return true;
    } catch (const std::exception& error) {
        detail::reportLine(std::cerr, std::wstring(L"Exception caught: ") + errorText(error));
        return false;
    }
}

bool removeFilesIn(const std::wstring& dir)
{
    for (const std::wstring& entry : listEntries(dir)) {
        if (!removePath(entry)) {
            detail::reportLine(std::cerr, std::wstring(L"Failed to delete file: ") + entry);
            return false;
        }
    }
    return true;
}

bool copyPath(const std::wstring& src, const std::wstring& dst, bool overwrite, int* error)
{
    try {
        const fs::path source = toFsPath(src);
        const fs::path target = withoutTrailingSeparator(toFsPath(dst));
        std::error_code looked;
        if (!fs::exists(source, looked)) {
            detail::reportLine(std::cerr, std::wstring(L"the source file or directory does not exist: ") + src);
            noteError(error, looked ? looked.value() : ENOENT);
            return false;
        }
        if (fs::exists(fs::symlink_status(target)) && !overwrite) {
            detail::reportLine(std::cout, std::wstring(L"dst path is exists: ") + dst);
            noteError(error, EEXIST);
            return false;
        }
        if (isStrictlyBelow(target, source))
            throw fs::filesystem_error("copy", source, target, std::make_error_code(std::errc::invalid_argument));
        copyIntoPlace(source, target, fs::copy_options::none);
        return true;
    } catch (const std::exception& failure) {
        detail::reportLine(std::cerr, std::wstring(L"an error occurred while copying a file or directory: ") + errorText(failure));
        noteError(error, failure);
        return false;
    }
}

bool renamePath(const std::wstring& from, const std::wstring& to, int* error)
{
    try {
        const fs::path source = toFsPath(from);
        const fs::path target = toFsPath(to);
        std::error_code ec;
        fs::rename(source, target, ec);
        if (ec == std::errc::cross_device_link) {
            checkReplaceableByMove(source, target);
            copyIntoPlace(source, withoutTrailingSeparator(target), fs::copy_options::copy_symlinks);
            fs::remove_all(source);
        } else if (ec) {
            throw fs::filesystem_error("rename", source, target, ec);
        }
        return true;
    } catch (const std::exception& failure) {
        detail::reportLine(std::cerr, std::wstring(L"error renaming file/directory: ") + errorText(failure));
        noteError(error, failure);
        return false;
    }
}

bool createDirectories(const std::wstring& path, int* error)
{
    if (path.empty()) {
        noteError(error, ENOENT);
        return false;
    }
    const fs::path target = withoutTrailingSeparator(toFsPath(path).lexically_normal());
    std::error_code ec;
    if (fs::exists(target, ec))
        return true;

    std::vector<fs::path> missing;
    for (fs::path p = target; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0700) == 0)
            continue;
        // Taken before the look at what is there, which may set errno anew.
        const int made = errno;
        if (made == EEXIST && fs::is_directory(*it, ec))
            continue;
        detail::reportLine(std::cerr, std::wstring(L"Error creating directories: ") + path);
        noteError(error, made);
        return false;
    }
    return true;
}

std::uint64_t fileSize(const std::wstring& path)
{
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(toFsPath(path), ec);
    return ec ? 0 : size;
}

} // namespace helmkit
