#include "helmkit/files.h"
#include "helmkit/paths.h"

#include "fs_path.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace helmkit {

namespace {

enum class EntryKind { Dirs, NonDirs };

// Whether the entry is a folder, links followed. The type comes from the listing
// itself; only a file system that does not report it (or a link) costs a stat.
// False with *known cleared when the kind cannot be found; a dangling link is a
// non-folder.
bool isFolderEntry(int dirFd, const dirent& entry, bool* known)
{
    *known = true;
    switch (entry.d_type) {
    case DT_DIR:
        return true;
    case DT_UNKNOWN:
    case DT_LNK: {
        struct stat info {};
        if (fstatat(dirFd, entry.d_name, &info, 0) == 0)
            return S_ISDIR(info.st_mode);
        *known = errno == ENOENT;
        return false;
    }
    default:
        return false;
    }
}

// The names of the folder's entries of that kind, sorted.
std::vector<std::string> namesOfKind(const std::string& dir, EntryKind kind)
{
    std::vector<std::string> names;
    DIR* stream = opendir(dir.c_str());
    if (!stream)
        return names;
    const int fd = dirfd(stream);
    while (const dirent* entry = readdir(stream)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool known = false;
        const bool folder = isFolderEntry(fd, *entry, &known);
        if (known && folder == (kind == EntryKind::Dirs))
            names.emplace_back(name);
    }
    closedir(stream);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::wstring> listOfKind(const std::wstring& dir, EntryKind kind)
{
    const std::wstring prefix = dir.empty() || detail::isSeparator(dir.back()) ? dir : dir + L'/';
    std::vector<std::wstring> result;
    for (const std::string& name : namesOfKind(wideToUtf8(dir), kind))
        result.push_back(toNativeSeparators(prefix + utf8ToWide(name)));
    return result;
}

} // namespace

std::vector<std::wstring> listEntries(const std::wstring& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(detail::toFsPath(dir), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());

    const std::wstring prefix = dir.empty() || detail::isSeparator(dir.back()) ? dir : dir + L'/';
    std::vector<std::wstring> entries;
    entries.reserve(names.size());
    for (const std::string& name : names)
        entries.push_back(prefix + utf8ToWide(name));
    return entries;
}

std::vector<std::wstring> listDirs(const std::wstring& dir)
{
    return listOfKind(dir, EntryKind::Dirs);
}

std::vector<std::wstring> listFiles(const std::wstring& dir)
{
    return listOfKind(dir, EntryKind::NonDirs);
}

std::vector<std::string> listFileNames(const std::string& dir)
{
    return namesOfKind(dir, EntryKind::NonDirs);
}

} // namespace helmkit
