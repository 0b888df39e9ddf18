#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Zip archives written byte by byte, for names and entry kinds that a well-behaved
// packer never produces. Entries are stored uncompressed.
struct RawZipEntry {
    std::string name;           // the bytes stored as the name
    std::string data;
    uint32_t unixMode = 0100644; // file type and permission bits
    bool utf8Flag = true;        // general-purpose flag bit 11
};

std::string makeRawZip(const std::vector<RawZipEntry>& entries);
