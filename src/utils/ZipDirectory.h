#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The central directory of a zip archive, read on its own, apart from the unpacking:
// what the archive says it holds, to hold the unpacking to. The directory is read only
// when the archive is whole as far as its structure shows:
// - its end record ends the archive (after its comment), or its ZIP64 end record is
//   where the locator before it says;
// - the directory lies between the entries and the end record, and holds exactly as
//   many entries as the end record counts, no byte more or less;
// - each entry's local header is where the directory says, before the directory, under
//   the same name, byte for byte (a NUL byte in a name included);
// - no two entries share their data, nor does one entry's header lie in another's data.
// An archive of one disk only: the pieces of a raw split ("name.zip.001", ".002" ...)
// are one archive read in order. Any thread; nothing is written.
struct ZipDirectoryEntry {
    std::string name;         // the stored name, every byte the directory gives
    std::uint64_t size = 0;   // unpacked size
    std::uint64_t offset = 0; // of its local header
    // The name, or the UTF-8 name of its Unicode path field (which an unpacking takes
    // in its place), holds a NUL byte: read as a file name, all after it is lost.
    bool nulInName = false;
};

struct ZipDirectory {
    bool ok = false;
    // Why the directory could not be read, for a log line; empty when it was.
    std::string why;
    // In the order of their data in the archive, the order an unpacking reads them in.
    std::vector<ZipDirectoryEntry> entries;

    // Reads the directory of the archive made of the volumes (UTF-8 paths, in order).
    static ZipDirectory read(const std::vector<std::string>& volumes);
};
