#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace demo {

// The download folder: every file it offers is known by its relative name and made the
// first time somebody asks for it (then kept on disk), so that start-up stays quick.
class FileStore {
public:
    using Builder = std::function<std::string()>;

    explicit FileStore(std::filesystem::path root);

    void add(const std::string& name, Builder build);
    bool knows(const std::string& name) const;

    // The file's path, made first when missing; empty for an unknown name.
    // Throws when the file cannot be made.
    std::optional<std::filesystem::path> ensure(const std::string& name);

    // Lower-case hex MD5 of the file's bytes (made first when missing).
    std::string md5(const std::string& name);

    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
    std::map<std::string, Builder> builders_;
    // Recursive: a builder may ask for another file (a part of a split archive asks for
    // the whole archive).
    std::recursive_mutex mutex_;
};

std::string md5Hex(const std::string& bytes);

} // namespace demo
