#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Zip archives written byte by byte, for names and entry kinds that a well-behaved
// packer never produces, and for entries that take long to unpack. Entries are
// stored uncompressed unless they ask for bzip2.
struct RawZipEntry {
    std::string name;           // the bytes stored as the name
    std::string data;
    uint32_t unixMode = 0100644; // file type and permission bits
    bool utf8Flag = true;        // general-purpose flag bit 11
    bool sizeAfterData = false;  // flag bit 3: sizes and checksum in a descriptor after the data
    // Compressed with bzip2 (method 12). Bytes that do not compress unpack at a few
    // MiB a second of processor time: an unpacking that a test can interrupt.
    bool bzip2 = false;
    // Flag bit 0: the data is encrypted (as a packer with a password does; the bytes
    // here are not really encrypted, and 12 of them stand for the encryption header).
    bool encrypted = false;
    // Sizes and offset saturated (0xFFFFFFFF) in the headers and given in ZIP64 extra
    // fields, as a packer writes them for files of 4 GiB and more; the archive then ends
    // with the ZIP64 end records.
    bool zip64 = false;
    // A Unicode path field in both headers giving this UTF-8 name, as packers on Windows
    // write beside a name in the system's code page; none when empty.
    std::string unicodePath;
};

// Without the end record the archive ends after its directory, as one cut there does.
// Throws std::runtime_error when libarchive cannot compress an entry.
std::string makeRawZip(const std::vector<RawZipEntry>& entries, bool endRecord = true);
