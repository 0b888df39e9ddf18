#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Deletions beneath one folder that is held open. Every path below it is taken from
// the open folder one component at a time, each opened without following a link
// (openat with O_NOFOLLOW | O_DIRECTORY): a link at any level below the folder is
// deleted itself and never followed, an absolute path or one with "." or ".." is
// refused, and an entry swapped for a link while a deletion runs cannot lead it
// anywhere else. What another file system mounted below the folder holds is never
// deleted. One thread at a time per object; failures are results, never exceptions.
namespace helmkit {

// A folder known by what it is rather than by its path: the device and the inode
// the file system gave it, and when it was made (0 where the file system does not
// tell). A folder keeps its identity however it is reached; a link put where it
// stood, or another folder of the same name, has another one, though a folder made
// later under a freed inode number can have the same one on a file system that
// tells no birth time.
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t born = 0; // nanoseconds since 1970

    bool operator==(const FolderIdentity&) const = default;
};

enum class EntryRemoval {
    Deleted,  // the entry went, a folder with everything in it
    NotThere, // nothing at that path
    Refused,  // not a plain path below the folder, or a link, a file or another file
              // system's folder on the way to it (or, for a folder, inside it):
              // that stays
    Failed,   // the system refused a deletion; that entry stays
    Stopped,  // keepGoing answered false: what was deleted so far is gone
};

class HeldFolder {
public:
    using KeepGoing = std::function<bool()>;

    // Opens the folder at the path (UTF-8): links on the way to it are followed, its
    // last component only with followLast. Nothing, with errno in *error when given,
    // when there is no folder there (ENOENT), a link or a file stands in its place
    // (ENOTDIR, or ELOOP), or it cannot be opened.
    static std::optional<HeldFolder> open(const std::string& path, int* error = nullptr, bool followLast = false);
    // Opens the folder at the path below this one, one component at a time. Nothing,
    // with errno in *error when given: ENOENT when something on the way is not there,
    // ENOTDIR (or ELOOP) for a link or a file on the way, EXDEV for another file
    // system's folder on the way, EINVAL for a path that is no plain relative one.
    std::optional<HeldFolder> openBelow(const std::string& relative, int* error = nullptr) const;

    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder();

    // The identity of the open folder; nothing when it cannot be looked at.
    std::optional<FolderIdentity> identity() const;

    // One entry of the folder, as the entry itself is (a link is neither a file nor a
    // folder).
    struct Entry {
        std::string name;
        bool file = false;   // a regular file
        bool folder = false; // a folder
    };
    // The folder's entries sorted by name, "." and ".." left out.
    std::vector<Entry> entries() const;

    // The contents of a regular file directly in the folder, of at most maxBytes, read
    // as helmkit::InputFile reads files; nothing for a link, a folder, a FIFO, a
    // device, a larger or unreadable file. Never waits on a FIFO.
    std::optional<std::string> readSmallFile(const std::string& name, std::size_t maxBytes) const;

    // Deletes the entry at the path below the folder ('/' between components,
    // UTF-8) when it is a file, a FIFO or a link (the link itself): Refused for a
    // folder.
    EntryRemoval removeFile(const std::string& relative);

    // Deletes the folder at the path below the folder only when it is empty: Refused
    // when it is not, or is no folder, or is a mount point.
    EntryRemoval removeEmptyFolder(const std::string& relative);

    // Deletes every entry of the folder but those named in `keep` (names directly in
    // it), folders with everything in them; the folder itself stays. Deleted when
    // nothing else is left. keepGoing, when given, is asked before each entry.
    EntryRemoval empty(const KeepGoing& keepGoing = {}, const std::vector<std::string>& keep = {});

    // The descriptor of the open folder, for openat and friends.
    int fd() const { return fd_; }

private:
    explicit HeldFolder(int fd) : fd_(fd) {}
    // Opens the way to the entry and hands its folder and name to the removal.
    EntryRemoval removeAt(const std::string& relative,
                          const std::function<EntryRemoval(int folder, const char* name)>& removal) const;

    int fd_ = -1;
};

// True for a path that names something below a folder: relative, with components
// that are neither empty, "." nor "..".
bool isPlainRelativePath(const std::string& relative);

} // namespace helmkit
