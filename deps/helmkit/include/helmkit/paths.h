#pragma once

#include <cstddef>
#include <optional>
#include <string>

// Path text and the program's well-known folders. Both '/' and '\' separate path
// components in the text functions; the native separator is '/'.
namespace helmkit {

// The full path: the current folder applied, "." and ".." resolved, every '\'
// turned into '/'. Empty for an empty path. Throws std::filesystem::filesystem_error
// ("absolute") when the current folder cannot be found.
std::wstring absolutePath(const std::wstring& path);

// Every '\' turned into '/'.
std::wstring toNativeSeparators(std::wstring path);

// a and b joined with one native separator (none added when either is empty or a
// already ends in a separator).
std::wstring joinPath(const std::wstring& a, const std::wstring& b);

// The last component (extension included); empty when the path ends in a separator.
std::wstring fileName(const std::wstring& path);

// The file name up to its first '.'; the whole file name when it has none.
std::wstring baseName(const std::wstring& path);

// Everything before the file name without the separators in between; a root keeps
// its separator ("/x" gives "/"); empty when the path has no parent part.
std::wstring parentPath(const std::wstring& path);

// The extension without its dot, letter case kept: archive.tar.gz gives gz;
// .profile, "name." and "name" give an empty result. ':' is part of the name like
// any other character: "Mega: Con.nes" gives nes.
std::wstring suffix(const std::wstring& path);

// True for a single plain file name: not empty, not "." or "..", and without
// '/', '\', ':' or NUL. Names from outside pass this before they touch the disk.
bool isPlainName(const std::wstring& name);
bool isPlainName(const std::string& utf8Name);

// base joined with relative when the result lies strictly below base: ".." is
// resolved lexically, absolute paths and drive-letter paths are refused, and where
// the path exists symbolic links are followed and must stay below base too.
// '\' in relative separates components. Empty when refused.
std::optional<std::wstring> confinedPath(const std::wstring& base, const std::wstring& relative);

// The path as the file system resolves it when the path is opened: absolute, every
// link followed and every ".." taken where it stands (after a link, ".." leads out of
// the link's target, not back to the link's folder); a part that does not exist is
// normalised as text. No trailing separator. Empty for an empty path and when it
// cannot be resolved (a loop of links, a folder that may not be searched).
std::wstring resolvedPath(const std::wstring& path);

// The most bytes of UTF-8 one file or folder name may take on the file systems.
inline constexpr std::size_t maxNameBytes = 255;

// A file or folder name made from outside text, cut to what the file system takes
// while leaving room for `reserved` more bytes (a suffix added later, such as
// ".cache"): unchanged when its UTF-8 form fits; otherwise the part before its
// extension is cut at a character boundary and the extension kept, or the whole
// name cut when the extension would take more than half of the room. Fitting a
// fitted name changes nothing.
std::wstring fittedName(const std::wstring& name, std::size_t reserved = 0);

// The full path of the running executable; empty on failure.
std::wstring modulePath();

// $XDG_DATA_HOME, else ~/.local/share, without a trailing separator; empty on failure.
std::wstring appDataDir();

// The XDG Documents folder from user-dirs.dirs, else ~/Documents; empty on failure.
std::wstring documentsDir();

// The system's temporary folder without a trailing separator. Throws
// std::filesystem::filesystem_error ("temp_directory_path") when there is none.
std::wstring tempDir();

} // namespace helmkit
