#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Files and folders. Paths are wide strings handed to the file system as UTF-8;
// failure is a false, 0 or empty result, with one line on the standard streams
// where noted. Where a function takes `error`, it receives (when given) the system's
// error number (errno) of a failure, EIO when the system gave none.
namespace helmkit {

// True when a file or folder is at the path (links followed); false on every error.
bool exists(const std::wstring& path);

// Whether the path is there, and when it is not, whether that says anything.
enum class Presence {
    Present,     // exists (links followed)
    Absent,      // it, or a folder on the way to it, is plainly not there
    Unreachable, // a link on the way (or the path itself) leads nowhere, or an entry
                 // cannot be looked at (no permission, an I/O error): a folder
                 // linked to a disk that is not mounted, say
};

// Looks at the path once and, only when it is missing, at each entry from the top
// down to it; never throws.
Presence presence(const std::wstring& path);

// Deletes a file, a link (never its target) or a folder with everything under it.
// False when nothing was there or something could not be deleted.
bool removePath(const std::wstring& path);

// Deletes every entry of the folder, which itself stays. Stops at the first entry
// that cannot be deleted. A missing or empty folder gives true.
bool removeFilesIn(const std::wstring& dir);

// Copies a file, or a folder with everything under it (links followed), to dst.
// The copy is made under a temporary name beside dst and then put in place, so
// dst is either the complete copy or left as it was. An existing dst is replaced
// only with overwrite.
bool copyPath(const std::wstring& src, const std::wstring& dst, bool overwrite, int* error = nullptr);

// Moves or renames a file or folder; an existing file at the destination is
// replaced. A move to another file system copies and then deletes the source.
bool renamePath(const std::wstring& from, const std::wstring& to, int* error = nullptr);

// Makes the folder and every missing folder above it (mode 0700). True when
// anything, even a file, is already at the path.
bool createDirectories(const std::wstring& path, int* error = nullptr);

// The size in bytes of the file (links followed); 0 on every error.
std::uint64_t fileSize(const std::wstring& path);

// One level of the folder, sorted by name: the folder path, a separator unless it
// ends in one, and the entry's name. Errors end the listing silently.
std::vector<std::wstring> listEntries(const std::wstring& dir);

// The entries that are folders (links followed), with native separators only.
std::vector<std::wstring> listDirs(const std::wstring& dir);

// The entries that are not folders, with native separators only.
std::vector<std::wstring> listFiles(const std::wstring& dir);

// The names (UTF-8, sorted) of the entries of the folder (a UTF-8 path) that are
// not folders, links followed: listFiles without a path or a conversion per entry,
// for scans over many folders.
std::vector<std::string> listFileNames(const std::string& dir);

// Text files hold one byte per character (U+0000 to U+00FF) and end lines with
// CR LF. Reading turns CR LF into a line feed and stops at a byte 0x1A; a file
// that cannot be read as helmkit/input_file.h reads files (not a regular file, more
// than 16 MiB) reads as empty.
std::wstring readTextFile(const std::wstring& path);

// Writes the text in the form above, replacing the file. False, with the file
// untouched, when a character above U+00FF is in the text; false when the file
// cannot be written.
bool writeTextFile(const std::wstring& text, const std::wstring& path);

} // namespace helmkit
