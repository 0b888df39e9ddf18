#pragma once

#include <sys/types.h>

#include <filesystem>
#include <set>
#include <utility>
#include <vector>

// What one unpacking writes into a folder, kept so that it can be taken back. Each
// file is written under a temporary name beside its place (".orvane-unpack-" and a
// random suffix) and takes its own name only in finish(), so no file ever holds part
// of its contents under its own name, and a file already there is replaced only
// then. undo() deletes what was written: the temporary files, the files that took
// their names and the folders the unpacking made. Temporary files that an unpacking
// cut off by the program's end left in a folder go when a file is next written
// there.
//
// One thread at a time, and one unpacking at a time in the program. Failures are logged with the path and the system's error;
// the first one's error number is kept.
class UnpackStaging {
public:
    // Makes the folder and the missing ones above it, noting those it made.
    bool makeFolders(const std::filesystem::path& dir);
    // A new temporary file for target's contents (its folder made first), open for
    // writing with the mode less the umask; -1 when it cannot be made, also when
    // target is a folder. The descriptor is the caller's to close.
    int createFileFor(const std::filesystem::path& target, mode_t mode);
    // Gives the temporary files their own names, in the order they were made; false
    // at the first that cannot take it.
    bool finish();
    void undo();
    // Logs that the path cannot be written and keeps the error number when it is the
    // first; false.
    bool fail(const std::filesystem::path& path, int error);

    int firstError() const { return error_; }
    const std::vector<std::filesystem::path>& finishedFiles() const { return finished_; }
    const std::vector<std::filesystem::path>& madeFolders() const { return made_; }

    // Deletes the files, then those of the folders (the last first) that are empty.
    static void remove(const std::vector<std::filesystem::path>& files,
                       const std::vector<std::filesystem::path>& folders);

private:
    void sweep(const std::filesystem::path& folder);

    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> staged_; // temporary file, its place
    std::set<std::filesystem::path> swept_;
    std::vector<std::filesystem::path> finished_;
    std::vector<std::filesystem::path> made_;
    int error_ = 0;
};
