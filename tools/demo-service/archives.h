#pragma once

#include <string>
#include <vector>

namespace demo {

struct ArchiveEntry {
    std::string name;     // UTF-8, '/' between folders
    std::string content;
    int mode = 0644;      // 0755 for programs and scripts
};

// A zip archive of the entries, stored without compression, in memory. Throws
// std::runtime_error when the archive library fails.
std::string makeZip(const std::vector<ArchiveEntry>& entries);

} // namespace demo
