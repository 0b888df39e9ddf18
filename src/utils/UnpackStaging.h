#pragma once

#include <helmkit/held_folder.h>

#include <sys/types.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

// What one unpacking writes into a folder, kept so that it can be taken back. Each
// file is written under a temporary name beside its place (".orvane-unpack-" and a
// random suffix) and takes its own name only in finish(), so no file ever holds part
// of its contents under its own name, and a file already there is replaced only
// then. undo() deletes what was written: the temporary files, the files that took
// their names and the folders the unpacking made.
//
// Before a file takes its own name, the unpacking lists it (with its temporary file
// and the folders it made) in a list at the top of root whose name begins as the
// temporary files' do; the list goes once every file has its name, or once undo()
// took everything back. An unpacking cut off by the program's end, even in the
// middle of finish(), leaves its list and temporary files behind: the next unpacking
// into the same folder deletes what they name as it starts, and removeLeftovers()
// does so for a download that is given up instead. So exactly what the program
// placed goes (a file that a listed one was to replace may go with it), and the
// list tells a rescan that the unpacking never finished.
//
// One thread per object. The program unpacks one archive at a time, but a download
// may be removed on another thread meanwhile: the leftovers below a folder are
// deleted only while no unpacking into that folder, or into one above or below it,
// runs. Failures are logged with the path and the system's error; the first one's
// error number and path are kept. Every deletion is made from the folder unpacked
// into, opened without following a link, and never through a link below it
// (helmkit::HeldFolder): a list naming "link/file" deletes nothing the link leads to.
class UnpackStaging {
public:
    // An unpacking into root (which need not exist yet): deletes the leftovers below
    // it and holds the folder as being unpacked into until the object goes.
    explicit UnpackStaging(const std::filesystem::path& root);
    ~UnpackStaging();
    UnpackStaging(const UnpackStaging&) = delete;
    UnpackStaging& operator=(const UnpackStaging&) = delete;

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
    // Logs that the path cannot be written and keeps the error number and the path
    // when it is the first; false.
    bool fail(const std::filesystem::path& path, int error);

    int firstError() const { return error_; }
    const std::filesystem::path& firstFailedPath() const { return failedPath_; }
    const std::vector<std::filesystem::path>& finishedFiles() const { return finished_; }
    const std::vector<std::filesystem::path>& madeFolders() const { return made_; }

    // Deletes the files, then those of the folders (the last first) that are empty,
    // each below root (a folder made above it, or root itself, goes by its path).
    static void remove(const std::filesystem::path& root, const std::vector<std::filesystem::path>& files,
                       const std::vector<std::filesystem::path>& folders);

    // Deletes what unpackings cut off by the program's end left below root (opened as
    // `folder`), at any depth: the files their lists name, their temporary files, the
    // folders they made that are empty then, and the lists. False, deleting nothing,
    // while an unpacking into root or into a folder above or below it runs. Any thread.
    static bool removeLeftovers(const std::filesystem::path& root, helmkit::HeldFolder& folder);

private:
    // Appends a record to the list, made on first use; false (failed) when it
    // cannot be written.
    bool note(std::initializer_list<std::string> fields);
    // Closes and deletes the list.
    void dropList();

    const std::filesystem::path root_;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> staged_; // temporary file, its place
    std::vector<std::filesystem::path> finished_;
    std::vector<std::filesystem::path> made_;
    int error_ = 0;
    std::filesystem::path failedPath_;
    int list_ = -1;
    std::filesystem::path listPath_;
};
