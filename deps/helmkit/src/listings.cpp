#include "helmkit/files.h"
#include "helmkit/paths.h"

#include "fs_path.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace helmkit {

namespace {

enum class EntryKind { Dirs, NonDirs };

// The entries of the folder whose kind (links followed) is the one asked for;
// entries whose kind cannot be found are skipped.
std::vector<std::wstring> listOfKind(const std::wstring& dir, EntryKind kind)
{
    std::vector<std::wstring> result;
    for (const std::wstring& entry : listEntries(dir)) {
        std::error_code ec;
        const fs::file_status status = fs::status(detail::toFsPath(entry), ec);
        if (ec && status.type() != fs::file_type::not_found)
            continue;
        if (fs::is_directory(status) == (kind == EntryKind::Dirs))
            result.push_back(toNativeSeparators(entry));
    }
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

} // namespace helmkit
