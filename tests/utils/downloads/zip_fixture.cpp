/*
 * Builds zip archives byte by byte with every entry stored uncompressed. Each entry writes a local
 * header, its name and data, and optionally a data descriptor into body. A matching central
 * directory record, holding the entry's offset in body, is written into directory. The two are
 * joined, and an end record with the entry count, the directory's size and its offset may follow.
 * Multi-byte fields are little-endian through put16 and put32.
 */
#include "zip_fixture.h"

namespace {

// Bitwise CRC-32 as the zip format requires: 0u - (crc & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is XORed in only on those shifts. The register starts at
// all ones and is inverted at the end, so empty data gives 0.
uint32_t crc32(const std::string& data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Little-endian: 0x1234 is written as 0x34 then 0x12.
void put16(std::string& out, uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

} // namespace

std::string makeRawZip(const std::vector<RawZipEntry>& entries, bool endRecord)
{
    std::string body;
    std::string directory;
    for (const auto& entry : entries) {
        // Offsets and sizes are truncated to 32 bits, so archives of 4 GiB or more are out of
        // range.
        const uint32_t offset = static_cast<uint32_t>(body.size());
        const uint32_t crc = crc32(entry.data);
        const uint32_t size = static_cast<uint32_t>(entry.data.size());
        const uint32_t flags = (entry.utf8Flag ? 0x0800 : 0) | (entry.sizeAfterData ? 0x0008 : 0);
        // With sizeAfterData the local header carries zero for the checksum and both sizes, and
        // the real values come in the descriptor after the data; the central directory always
        // carries the real values.
        const uint32_t headerSize = entry.sizeAfterData ? 0 : size;

        put32(body, 0x04034b50);
        put16(body, 20);      // version needed
        put16(body, flags);
        put16(body, 0);       // stored
        put32(body, 0);       // time and date
        put32(body, entry.sizeAfterData ? 0 : crc);
        put32(body, headerSize);
        put32(body, headerSize);
        put16(body, static_cast<uint32_t>(entry.name.size()));
        put16(body, 0);       // extra field
        body += entry.name;
        body += entry.data;
        if (entry.sizeAfterData) {
            put32(body, 0x08074b50);
            put32(body, crc);
            put32(body, size);
            put32(body, size);
        }

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | 20); // made by Unix
        put16(directory, 20);
        put16(directory, flags);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, size);
        put32(directory, size);
        put16(directory, static_cast<uint32_t>(entry.name.size()));
        put16(directory, 0);  // extra field
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        // The Unix mode goes in the high 16 bits of the external attributes, matching the "made by
        // Unix" version above.
        put32(directory, entry.unixMode << 16);
        put32(directory, offset);
        directory += entry.name;
    }
    std::string zip = body + directory;
    if (!endRecord)
        return zip;
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, static_cast<uint32_t>(entries.size()));
    put16(zip, static_cast<uint32_t>(entries.size()));
    put32(zip, static_cast<uint32_t>(directory.size()));
    // The directory begins right after the last entry, so its offset equals body.size().
    put32(zip, static_cast<uint32_t>(body.size()));
    put16(zip, 0);
    return zip;
}
