#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A folder known by what it is rather than by its path: the device and the inode
// the file system gave it, and when it was made (so that a folder made later under a
// freed inode number differs too; 0 where the file system does not tell). A folder
// the program made keeps its identity however it is reached; a link put where it
// stood, or another folder of the same name, has another one.
namespace helmkit {

struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t born = 0; // nanoseconds since 1970

    bool operator==(const FolderIdentity&) const = default;
};

// The identity of the folder at the path (links followed); nothing when there is no
// folder there or it cannot be looked at.
std::optional<FolderIdentity> folderIdentity(const std::wstring& path);

enum class FolderDeletion {
    Deleted,    // the folder and everything in it are gone
    NotThere,   // no folder at the path
    Replaced,   // the folder at the path is not the one with that identity, or the
                // path itself is a link: nothing was deleted
    Incomplete, // some entries could not be deleted (they and the folder stay)
    Stopped,    // keepGoing answered false: what was deleted so far is gone
};

// Deletes the folder at the path (its last component taken as it is, never through
// a link) with everything in it, but only while it is the folder with that
// identity. Works from the opened folder down: links inside are deleted, never what
// they point to, and an entry swapped for a link while the deletion runs cannot
// lead it elsewhere. keepGoing, when given, is asked before each entry.
FolderDeletion removeOwnFolder(const std::wstring& path, const FolderIdentity& identity,
                               const std::function<bool()>& keepGoing = {});

} // namespace helmkit
