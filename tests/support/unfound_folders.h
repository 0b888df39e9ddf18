#pragma once

#include <filesystem>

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

} // namespace testsupport
