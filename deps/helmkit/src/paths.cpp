/*
 * Path helpers that work on wide strings, accept both '/' and '\\' as separators, and touch the
 * file system only to read the working folder.
 */
#include "helmkit/paths.h"

#include "fs_path.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace helmkit {

using detail::isSeparator;

namespace {

constexpr const wchar_t* kSeparators = L"/\\";

} // namespace

std::wstring absolutePath(const std::wstring& path)
{
    if (path.empty())
        return {};
    // Backslashes become '/' before parsing, and the result is normalised lexically, so ".." is
    // folded without following symlinks.
    fs::path full = detail::toFsPath(toNativeSeparators(path));
    if (!full.is_absolute()) {
        std::error_code ec;
        const fs::path current = fs::current_path(ec);
        if (ec)
            throw fs::filesystem_error("absolute", full, ec);
        full = current / full;
    }
    return detail::fromFsPath(full.lexically_normal());
}

std::wstring toNativeSeparators(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

std::wstring joinPath(const std::wstring& a, const std::wstring& b)
{
    if (a.empty())
        return b;
    // No separator is added when b is empty or a already ends in one: joinPath("a/", "b") gives
    // "a/b".
    if (b.empty() || isSeparator(a.back()))
        return a + b;
    return a + L'/' + b;
}

std::wstring fileName(const std::wstring& path)
{
    const std::wstring::size_type last = path.find_last_of(kSeparators);
    return last == std::wstring::npos ? path : path.substr(last + 1);
}

std::wstring baseName(const std::wstring& path)
{
    const std::wstring name = fileName(path);
    // Cuts at the first dot, so "game.tar.gz" gives "game" and ".hidden" gives an empty string.
    return name.substr(0, name.find(L'.'));
}

std::wstring parentPath(const std::wstring& path)
{
    const std::wstring::size_type last = path.find_last_of(kSeparators);
    if (last == std::wstring::npos)
        return {};
    // rootLength counts the leading separators, which are never trimmed: "/a" gives "/", "/a//b"
    // gives "/a", and a path made only of separators comes back whole.
    const std::wstring::size_type rootLength = std::min(path.find_first_not_of(kSeparators), path.size());
    std::wstring::size_type end = last + 1;
    while (end > rootLength && isSeparator(path[end - 1]))
        --end;
    return path.substr(0, std::max(end, rootLength));
}

std::wstring suffix(const std::wstring& path)
{
    // ':' is an ordinary character of a file name here ("Mega: Con.nes" ends in nes).
    const std::wstring name = fileName(path);
    const std::wstring::size_type dot = name.rfind(L'.');
    // Takes the text after the last dot, so "a.tar.gz" gives "gz". A name whose only dot comes
    // first, like ".config", has no suffix.
    if (name == L"." || name == L".." || dot == std::wstring::npos || dot == 0)
        return {};
    return name.substr(dot + 1);
}

} // namespace helmkit
