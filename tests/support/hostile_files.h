#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a reader of files the program did not write may find in a file's place.
namespace testsupport {

enum class HostileFile {
    Folder,     // a folder
    Fifo,       // a FIFO nobody writes to: an open for reading waits for a writer
    Unreadable, // a file this process may not read
    Endless,    // a link to /dev/zero: bytes without end
};

// Every shape, for a table of cases.
const std::vector<HostileFile>& hostileFiles();

// The shape's name, for a case's trace.
std::string nameOf(HostileFile shape);

// Puts the shape at the path (its folder made, whatever was there removed). A file
// root may not read is one of the kernel's write-only settings, linked there; false
// when there is none, with the reason in `why`.
bool putHostileFile(HostileFile shape, const std::filesystem::path& path, std::string* why = nullptr);

} // namespace testsupport
