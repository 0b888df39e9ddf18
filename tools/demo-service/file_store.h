#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace demo {

// A file's MD5 with the size and modification time of the bytes it was worked out from.
struct FileDigest {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type::rep time = 0;
    std::string hex;
};

// The download folder: every file it offers is known by its relative name and made the
// first time somebody asks for it (then kept on disk), so that start-up stays quick.
// All members may be called from any request thread.
class FileStore {
public:
    using Builder = std::function<std::string()>;

    explicit FileStore(std::filesystem::path root);

    void add(const std::string& name, Builder build);
    bool knows(const std::string& name) const;

    // The file's path, made first when missing; empty for an unknown name.
    // Throws when the file cannot be made.
    std::optional<std::filesystem::path> ensure(const std::string& name);

    // Lower-case hex MD5 of the file's bytes (made first when missing); empty for an
    // unknown name or a file that cannot be read. The file is read once: its digest is
    // kept in memory and beside it in "<file>.md5" with the file's size and time, so
    // that later questions, also in a later run, are answered without reading it (a
    // file of a gigabyte takes longer than the client waits for an answer). A file
    // changed since (another size or time) is read again. Throws as ensure does.
    std::string md5(const std::string& name);

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::map<std::string, Builder> builders_;
    // Recursive: a builder may ask for another file (a part of a split archive asks for
    // the whole archive).
    std::recursive_mutex mutex_;
    // Apart from mutex_, so that reading a large file for its digest holds up no download.
    std::mutex digestMutex_;
    std::map<std::string, FileDigest> digests_;
};

} // namespace demo
