#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system temporary folder, removed with everything in it
// when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& rel) const { return path_ / rel; }

    // Writes bytes to a file below the folder, creating the folders on the way; returns its path.
    std::filesystem::path write(const std::filesystem::path& rel, const std::string& bytes) const;

private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// Every file of the folder (the program's daily logs), in name order, as one text;
// empty when the folder cannot be read.
std::string readFilesInOrder(const std::filesystem::path& folder);

// Today's name (local date) of the program's daily log file "orvane.log":
// "orvane_2026-05-01.log".
std::string todaysLogName();

} // namespace testsupport
