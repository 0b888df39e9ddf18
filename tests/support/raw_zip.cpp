/*
 * Builds a zip archive in memory, byte by byte. For each entry in order, makeRawZip appends to
 * body a local header, the name, the extra fields, the packed data and, when asked, a data
 * descriptor, and appends the matching central directory entry to directory. It then joins body
 * and directory and appends the end records. The helpers write little-endian integers, CRC-32s,
 * ZIP64 and Unicode path fields, and bzip2 streams through libarchive.
 */
#include "support/raw_zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <initializer_list>
#include <memory>
#include <stdexcept>

namespace {

constexpr uint32_t kStored = 0;
constexpr uint32_t kSaturated = 0xFFFFFFFFu;
constexpr uint32_t kBzip2 = 12;

uint32_t crc32(const std::string& data)
{
    // This is the CRC-32 zip stores, computed bit by bit: start at all ones, shift out one bit at
    // a time, XOR in the polynomial whenever the low bit was set (0u - 1 is an all-ones mask), and
    // invert at the end.
    uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char byte : data) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void put16(std::string& out, uint32_t value)
{
    // Values are written little-endian, low byte first: 0x1234 appends 0x34 then 0x12. put32 and
    // put64 build on this the same way.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void put64(std::string& out, uint64_t value)
{
    put32(out, static_cast<uint32_t>(value));
    put32(out, static_cast<uint32_t>(value >> 32));
}

// A ZIP64 extra field holding the values.
std::string zip64Extra(std::initializer_list<uint64_t> values)
{
    std::string extra;
    put16(extra, 0x0001);
    // The size counts only the values: two values give 16, so the whole field takes 20 bytes with
    // its 4-byte header.
    put16(extra, static_cast<uint32_t>(8 * values.size()));
    for (const uint64_t value : values)
        put64(extra, value);
    return extra;
}

// The data as one bzip2 stream, which is what a zip entry of method 12 holds.
std::string bzip2(const std::string& data)
{
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                              &archive_entry_free);
    // The memory writer cannot grow this buffer, so it leaves room for data that does not
    // compress: the data's size, 2% more, and 4 KiB.
    std::string out(data.size() + data.size() / 50 + 4096, '\0');
    size_t used = 0;
    archive_entry_set_pathname(entry.get(), "data");
    archive_entry_set_filetype(entry.get(), AE_IFREG);
    archive_entry_set_size(entry.get(), static_cast<la_int64_t>(data.size()));
    const bool written = archive_write_set_format_raw(writer.get()) == ARCHIVE_OK
        && archive_write_add_filter_bzip2(writer.get()) == ARCHIVE_OK
        && archive_write_set_bytes_in_last_block(writer.get(), 1) == ARCHIVE_OK
        && archive_write_open_memory(writer.get(), out.data(), out.size(), &used) == ARCHIVE_OK
        && archive_write_header(writer.get(), entry.get()) == ARCHIVE_OK
        && archive_write_data(writer.get(), data.data(), data.size()) == static_cast<la_ssize_t>(data.size())
        && archive_write_close(writer.get()) == ARCHIVE_OK;
    if (!written) {
        const char* error = archive_error_string(writer.get());
        throw std::runtime_error(std::string("bzip2: ") + (error ? error : "failed"));
    }
    out.resize(used);
    return out;
}

// The entry's Unicode path field: version 1, the stored name's CRC, the UTF-8 name.
std::string unicodePathExtra(const RawZipEntry& entry)
{
    if (entry.unicodePath.empty())
        return {};
    std::string extra;
    put16(extra, 0x7075);
    // The length covers the version byte and the 4-byte CRC as well as the name, so a 6-byte name
    // gives 11.
    put16(extra, static_cast<uint32_t>(5 + entry.unicodePath.size()));
    extra += static_cast<char>(1);
    put32(extra, crc32(entry.name));
    return extra + entry.unicodePath;
}

} // namespace

std::string makeRawZip(const std::vector<RawZipEntry>& entries, bool endRecord)
{
    std::string body;
    std::string directory;
    bool zip64 = false;
    for (const auto& entry : entries) {
        // Each offset is taken before the entry's bytes are appended, so it is where that entry's
        // local header starts.
        const uint32_t offset = static_cast<uint32_t>(body.size());
        const uint32_t crc = crc32(entry.data);
        const uint32_t size = static_cast<uint32_t>(entry.data.size());
        // The 12 'E' bytes come before the data and count in packedSize, while crc and size
        // describe entry.data alone.
        const std::string packed = (entry.encrypted ? std::string(12, 'E') : std::string())
            + (entry.bzip2 ? bzip2(entry.data) : entry.data);
        const uint32_t packedSize = static_cast<uint32_t>(packed.size());
        const uint32_t method = entry.bzip2 ? kBzip2 : kStored;
        const uint32_t flags =
            (entry.utf8Flag ? 0x0800 : 0) | (entry.sizeAfterData ? 0x0008 : 0) | (entry.encrypted ? 0x0001 : 0);
        const uint32_t version = entry.zip64 ? 45 : entry.bzip2 ? 46 : 20;
        const std::string unicode = unicodePathExtra(entry);
        const std::string localExtra = (entry.zip64 ? zip64Extra({size, packedSize}) : std::string()) + unicode;
        // Only the directory's ZIP64 field adds the local header's offset, since the local header
        // has no field for it.
        const std::string directoryExtra =
            (entry.zip64 ? zip64Extra({size, packedSize, offset}) : std::string()) + unicode;
        zip64 = zip64 || entry.zip64;

        put32(body, 0x04034b50);
        put16(body, version); // version needed
        put16(body, flags);
        put16(body, method);
        put32(body, 0);       // time and date
        // With a descriptor, the local header leaves the CRC and sizes at zero and the descriptor
        // after the data carries them. A ZIP64 entry still saturates its sizes here.
        put32(body, entry.sizeAfterData ? 0 : crc);
        put32(body, entry.zip64 ? kSaturated : entry.sizeAfterData ? 0 : packedSize);
        put32(body, entry.zip64 ? kSaturated : entry.sizeAfterData ? 0 : size);
        put16(body, static_cast<uint32_t>(entry.name.size()));
        put16(body, static_cast<uint32_t>(localExtra.size()));
        body += entry.name;
        body += localExtra;
        body += packed;
        if (entry.sizeAfterData) {
            put32(body, 0x08074b50);
            put32(body, crc);
            put32(body, packedSize);
            put32(body, size);
        }

        put32(directory, 0x02014b50);
        put16(directory, (3 << 8) | version); // made by Unix
        put16(directory, version);
        put16(directory, flags);
        put16(directory, method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, entry.zip64 ? kSaturated : packedSize);
        put32(directory, entry.zip64 ? kSaturated : size);
        put16(directory, static_cast<uint32_t>(entry.name.size()));
        put16(directory, static_cast<uint32_t>(directoryExtra.size()));
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
        // The Unix file type and permissions go in the upper 16 bits of the external attributes,
        // which the Unix made-by value points readers to.
        put32(directory, entry.unixMode << 16);
        put32(directory, entry.zip64 ? kSaturated : offset);
        directory += entry.name;
        directory += directoryExtra;
    }
    std::string zip = body + directory;
    if (!endRecord)
        return zip;
    if (zip64) {
        const uint64_t recordAt = zip.size();
        put32(zip, 0x06064b50);
        // 44 covers the fields from version made by through the directory's offset:
        // 2+2+4+4+8+8+8+8.
        put64(zip, 44);        // the record's size after this field
        put16(zip, (3 << 8) | 45);
        put16(zip, 45);
        put32(zip, 0);         // this disk
        put32(zip, 0);         // the directory's disk
        put64(zip, entries.size());
        put64(zip, entries.size());
        put64(zip, directory.size());
        put64(zip, body.size());
        put32(zip, 0x07064b50);
        put32(zip, 0);
        put64(zip, recordAt);
        put32(zip, 1);         // disks
    }
    put32(zip, 0x06054b50);
    put16(zip, 0);
    put16(zip, 0);
    // With any ZIP64 entry, the classic end record saturates its counts, size and offset, which
    // sends readers to the ZIP64 record.
    put16(zip, zip64 ? 0xFFFF : static_cast<uint32_t>(entries.size()));
    put16(zip, zip64 ? 0xFFFF : static_cast<uint32_t>(entries.size()));
    put32(zip, zip64 ? kSaturated : static_cast<uint32_t>(directory.size()));
    put32(zip, zip64 ? kSaturated : static_cast<uint32_t>(body.size()));
    put16(zip, 0);
    return zip;
}
