#include "support/raw_zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>

namespace {

constexpr uint32_t kStored = 0;
constexpr uint32_t kBzip2 = 12;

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

// The data as one bzip2 stream, which is what a zip entry of method 12 holds.
std::string bzip2(const std::string& data)
{
    const std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                              &archive_entry_free);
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

} // namespace

std::string makeRawZip(const std::vector<RawZipEntry>& entries, bool endRecord)
{
    std::string body;
    std::string directory;
    for (const auto& entry : entries) {
        const uint32_t offset = static_cast<uint32_t>(body.size());
        const uint32_t crc = crc32(entry.data);
        const uint32_t size = static_cast<uint32_t>(entry.data.size());
        const std::string packed = (entry.encrypted ? std::string(12, 'E') : std::string())
            + (entry.bzip2 ? bzip2(entry.data) : entry.data);
        const uint32_t packedSize = static_cast<uint32_t>(packed.size());
        const uint32_t method = entry.bzip2 ? kBzip2 : kStored;
        const uint32_t flags =
            (entry.utf8Flag ? 0x0800 : 0) | (entry.sizeAfterData ? 0x0008 : 0) | (entry.encrypted ? 0x0001 : 0);
        const uint32_t version = entry.bzip2 ? 46 : 20;

        put32(body, 0x04034b50);
        put16(body, version); // version needed
        put16(body, flags);
        put16(body, method);
        put32(body, 0);       // time and date
        put32(body, entry.sizeAfterData ? 0 : crc);
        put32(body, entry.sizeAfterData ? 0 : packedSize);
        put32(body, entry.sizeAfterData ? 0 : size);
        put16(body, static_cast<uint32_t>(entry.name.size()));
        put16(body, 0);       // extra field
        body += entry.name;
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
        put32(directory, packedSize);
        put32(directory, size);
        put16(directory, static_cast<uint32_t>(entry.name.size()));
        put16(directory, 0);  // extra field
        put16(directory, 0);  // comment
        put16(directory, 0);  // disk
        put16(directory, 0);  // internal attributes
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
    put32(zip, static_cast<uint32_t>(body.size()));
    put16(zip, 0);
    return zip;
}
