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
    bool sizeAfterData = false;  // flag bit 3: sizes and checksum in a descriptor after the data
};

// Without the end record the archive is read front to back like a stream: entries
// whose size comes after their data have no size when their header is read.
std::string makeRawZip(const std::vector<RawZipEntry>& entries, bool endRecord = true);
