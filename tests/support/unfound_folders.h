#pragma once

#include "support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// Makes every lookup (stat, lstat, statx) and every listing (opendir) of the path,
// or of anything below it, fail with the error in the whole test process while the
// object lives: a network share whose server went away (ENOTCONN, EIO) or a folder
// the user may not search (EACCES), which a test cannot make otherwise, least of all
// one run as root. The path is absolute; relative lookups are never failed.
// Linking this file into a test puts its own stat, lstat, statx and opendir in
// front of the C library's; they hand every other path to those.
class UnreachablePath {
public:
    UnreachablePath(std::filesystem::path path, int error);
    ~UnreachablePath();
    UnreachablePath(const UnreachablePath&) = delete;
    UnreachablePath& operator=(const UnreachablePath&) = delete;

private:
    std::filesystem::path path_;
};

// Why the files below a folder cannot be found.
enum class Unfound {
    EmptyFolder,  // an empty plain folder stands in its place: the mount point of a
                  // disk that is not mounted
    DanglingLink, // a link in its place leads nowhere: a disk gone from a link
    NoPermission, // every lookup below fails with EACCES
    IoError,      // ... with EIO
    NotConnected, // ... with ENOTCONN: a network share whose server went away
};

// Every way, for tables of cases, and each one's name.
std::vector<Unfound> everyUnfound();
std::string nameOf(Unfound how);

// Takes the folders' files out of reach in that way, the folders in the order
// given (a folder may lie below an earlier one only with the lookup errors); they
// wait in a temporary folder of the object's own (on the same file system as the
// folders) and come back in place with comeBack() or at the object's end.
class UnfoundFolders {
public:
    UnfoundFolders(std::vector<std::filesystem::path> folders, Unfound how);
    ~UnfoundFolders();
    UnfoundFolders(const UnfoundFolders&) = delete;
    UnfoundFolders& operator=(const UnfoundFolders&) = delete;

    void comeBack();

private:
    // Where the files of the folder with that index wait meanwhile.
    std::filesystem::path awayOf(size_t folder) const;

    std::vector<std::filesystem::path> folders_;
    std::vector<std::unique_ptr<UnreachablePath>> unreachable_;
    TempDir away_;
    bool isAway_ = false;
};

} // namespace testsupport
