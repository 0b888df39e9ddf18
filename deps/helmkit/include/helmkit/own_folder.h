#pragma once

#include "helmkit/held_folder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A folder the program made, known by what it recorded when it made it: its identity
// (device, inode, birth time) and a token, a random text the program wrote into a
// mark file at the folder's top and kept for itself. The token tells the folder apart
// from one made later under the same name and a freed inode number on a file system
// that tells no birth time, and from any folder that stood there before: only a
// folder the program's own mkdir created gets a mark.
namespace helmkit {

// The mark file's name at the top of a folder the program made.
inline constexpr const char* kFolderMarkName = ".orvane-folder";

struct FolderMark {
    FolderIdentity identity;
    std::string token;

    bool operator==(const FolderMark&) const = default;
};

// What making a folder gave.
struct MadeFolder {
    // The folder at the path now (made or found); nothing when there is none (or a
    // link or a file stands there) or it cannot be looked at.
    std::optional<FolderIdentity> identity;
    // Set only when this call's mkdir created the folder and its mark was written: the
    // program's own folder from now on.
    std::optional<FolderMark> mark;
};

// Makes the folder at the path, and the missing folders above it (mode 0700). The
// folder is the program's only when the last mkdir created it: an existing folder,
// made by the user or left by anyone, is found and never marked.
MadeFolder makeOwnFolder(const std::wstring& path);

// The identity of the folder at the path (links followed); nothing when there is no
// folder there or it cannot be looked at.
std::optional<FolderIdentity> folderIdentity(const std::wstring& path);

// Whether the open folder is the one with that mark: the same identity, and a mark
// file there (a regular file, not a link) holding the token. False for an empty token.
bool carriesMark(const HeldFolder& folder, const FolderMark& mark);

enum class FolderDeletion {
    Deleted,    // the folder and everything in it are gone
    NotThere,   // no folder at the path
    Replaced,   // the folder at the path is not the one with that mark, or the path
                // itself is a link: nothing was deleted
    Incomplete, // some entries could not be deleted (they, the mark and the folder stay)
    Stopped,    // keepGoing answered false: what was deleted so far is gone
};

// Deletes the folder at the path (its last component taken as it is, never through
// a link) with everything in it, but only while it is the folder with that mark.
// Works from the opened folder down (helmkit::HeldFolder); the mark goes last, so a
// deletion cut off can be finished later by the same proof. keepGoing, when given,
// is asked before each entry.
FolderDeletion removeOwnFolder(const std::wstring& path, const FolderMark& mark,
                               const std::function<bool()>& keepGoing = {});

// The device of the nearest folder on the way to the path that exists (the path
// itself when it does; links followed): where the path's files are now. Nothing when
// a lookup fails otherwise than with "not there".
std::optional<std::uint64_t> deviceWhere(const std::wstring& path);

} // namespace helmkit
