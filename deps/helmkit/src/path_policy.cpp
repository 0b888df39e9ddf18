/*
 * Checks names and relative paths given from outside before they are joined onto a base folder,
 * and also resolves and shortens paths. A single name must hold no separator, colon or NUL and
 * must not be "." or "..". A relative path is normalised and checked lexically. It is then checked
 * again after symlinks in its existing parts are resolved, so that a link cannot lead outside the
 * base.
 */
#include "helmkit/paths.h"
#include "helmkit/strings.h"

#include "fs_path.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace helmkit {

namespace {

template <typename Char>
bool isPlain(std::basic_string_view<Char> name)
{
    // Names made only of dots are refused at one or two characters only: "..." passes, "." and
    // ".." do not.
    const bool onlyDots = name.find_first_not_of(Char('.')) == std::basic_string_view<Char>::npos;
    if (name.empty() || (onlyDots && name.size() <= 2))
        return false;
    for (const Char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0')
            return false;
    }
    return true;
}

// "C:" or "C:anything": a Windows drive, absolute for our purposes.
bool startsWithDrive(const std::wstring& path)
{
    return path.size() >= 2 && path[1] == L':'
        && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'));
}

// True only when inner lies strictly below outer: "/a/b/c" under "/a/b" gives "c". The same path
// gives ".", and a path on another root gives an empty result; both are false.
bool isLexicallyBelow(const fs::path& inner, const fs::path& outer)
{
    const fs::path rel = inner.lexically_relative(outer);
    return !rel.empty() && rel != "." && *rel.begin() != "..";
}

} // namespace

bool isPlainName(const std::wstring& name)
{
    return isPlain<wchar_t>(name);
}

bool isPlainName(const std::string& utf8Name)
{
    return isPlain<char>(utf8Name);
}

std::optional<std::wstring> confinedPath(const std::wstring& base, const std::wstring& relative)
{
    const std::wstring native = toNativeSeparators(relative);
    if (base.empty() || native.empty() || native.find(L'\0') != std::wstring::npos || startsWithDrive(native))
        return std::nullopt;
    // Normalising folds ".." into earlier parts first, so "x/../../y" becomes "../y" and is
    // refused, while "x/../y" becomes "y".
    const fs::path rel = detail::toFsPath(native).lexically_normal();
    if (rel.is_absolute() || rel.empty() || rel == "." || *rel.begin() == "..")
        return std::nullopt;

    const fs::path basePath = detail::toFsPath(base);
    const fs::path joined = basePath / rel;
    std::error_code baseError;
    std::error_code joinedError;
    // weakly_canonical follows symlinks in the parts that exist, so a path through a link pointing
    // outside base fails the final check even though it passed lexically. The joined, unresolved
    // path is what is returned.
    const fs::path realBase = fs::weakly_canonical(basePath, baseError);
    const fs::path realJoined = fs::weakly_canonical(joined, joinedError);
    if (baseError || joinedError || !isLexicallyBelow(realJoined, realBase))
        return std::nullopt;
    return detail::fromFsPath(joined);
}

std::wstring resolvedPath(const std::wstring& path)
{
    if (path.empty())
        return {};
    std::error_code error;
    const fs::path absolute = fs::absolute(detail::toFsPath(path), error);
    fs::path resolved = error ? fs::path() : fs::weakly_canonical(absolute, error);
    if (error)
        return {};
    // Drops a trailing separator left on a folder, except on a bare root.
    if (!resolved.has_filename() && resolved.has_relative_path())
        resolved = resolved.parent_path();
    return detail::fromFsPath(resolved);
}

std::wstring fittedName(const std::wstring& name, std::size_t reserved)
{
    // room is how many UTF-8 bytes the name may take; it is 0 once reserved reaches maxNameBytes.
    const std::size_t room = reserved < maxNameBytes ? maxNameBytes - reserved : 0;
    const std::string utf8 = wideToUtf8(name);
    if (utf8.size() <= room)
        return name;
    const std::string::size_type dot = utf8.rfind('.');
    // A leading dot, as in ".profile", marks no extension.
    const bool hasExtension = dot != std::string::npos && dot != 0;
    const std::string extension = hasExtension ? utf8.substr(dot) : std::string();
    // The extension is kept only when it takes at most half the room. With room 10,
    // "abcdefghij.txt" (14 bytes) keeps ".txt" and its stem is cut to 6 bytes, giving
    // "abcdef.txt". A longer extension is cut along with the rest of the name.
    if (extension.size() * 2 > room)
        return utf8ToWide(std::string(leadingUtf8(utf8, room)));
    const std::string_view stem = std::string_view(utf8).substr(0, hasExtension ? dot : utf8.size());
    return utf8ToWide(std::string(leadingUtf8(stem, room - extension.size())) + extension);
}

} // namespace helmkit
