#include "utils/ZipDirectory.h"

#include <helmkit/input_file.h>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDirectoryEntry = 0x02014b50;
constexpr std::uint32_t kEndRecord = 0x06054b50;
constexpr std::uint32_t kZip64EndRecord = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kDirectoryEntrySize = 46;
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kZip64EndRecordSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kMaxComment = 0xFFFF;
// A directory larger than this is not read (a million entries of long names fit).
constexpr std::uint64_t kMaxDirectoryBytes = 256u << 20;
constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kUtf8Flag = 0x0800;

std::uint16_t le16(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
}

std::uint32_t le32(const char* p)
{
    return le16(p) | (static_cast<std::uint32_t>(le16(p + 2)) << 16);
}

std::uint64_t le64(const char* p)
{
    return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32);
}

// The volumes as one run of bytes.
class Volumes {
public:
    explicit Volumes(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths) {
            helmkit::InputFile file(path, std::numeric_limits<std::uint64_t>::max());
            if (!file.isOpen()) {
                why_ = path + ": " + file.failureText();
                return;
            }
            starts_.push_back(size_);
            size_ += file.size();
            files_.push_back(std::move(file));
        }
    }

    const std::string& why() const { return why_; }
    std::uint64_t size() const { return size_; }

    // The bytes at the offset; false when they are not all there.
    bool read(std::uint64_t offset, char* out, std::size_t count) const
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        while (count > 0) {
            // The last volume that begins at or before the offset: an empty one before it
            // holds nothing there.
            const auto index = static_cast<std::size_t>(
                std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin() - 1);
            const std::uint64_t within = offset - starts_[index];
            const std::size_t want =
                static_cast<std::size_t>(std::min<std::uint64_t>(count, files_[index].size() - within));
            const ssize_t n = ::pread(files_[index].fd(), out, want, static_cast<off_t>(within));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            out += n;
            count -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return true;
    }

    std::optional<std::string> read(std::uint64_t offset, std::size_t count) const
    {
        std::string bytes(count, '\0');
        if (!read(offset, bytes.data(), count))
            return std::nullopt;
        return bytes;
    }

private:
    std::vector<helmkit::InputFile> files_;
    std::vector<std::uint64_t> starts_;
    std::uint64_t size_ = 0;
    std::string why_;
};

// Where the directory is and how many entries it holds, as the end records give it.
struct DirectorySpan {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
    std::uint64_t end = 0; // where the end records begin: the directory lies before
};

ZipDirectory failed(std::string why)
{
    ZipDirectory directory;
    directory.why = std::move(why);
    return directory;
}

// The end record whose comment runs exactly to the end of the archive; the last one
// when a comment holds the signature too.
std::optional<std::uint64_t> findEndRecord(const Volumes& archive)
{
    if (archive.size() < kEndRecordSize)
        return std::nullopt;
    const std::uint64_t tail = std::min<std::uint64_t>(archive.size(), kEndRecordSize + kMaxComment);
    const std::uint64_t tailStart = archive.size() - tail;
    const std::optional<std::string> bytes = archive.read(tailStart, static_cast<std::size_t>(tail));
    if (!bytes)
        return std::nullopt;
    for (std::size_t at = bytes->size() - kEndRecordSize + 1; at-- > 0;) {
        if (le32(bytes->data() + at) == kEndRecord
            && at + kEndRecordSize + le16(bytes->data() + at + 20) == bytes->size())
            return tailStart + at;
    }
    return std::nullopt;
}

// The directory's place from the end record at `at`, through the ZIP64 records when
// the locator is before it; nothing (with why) when they contradict the archive.
std::optional<DirectorySpan> directorySpan(const Volumes& archive, std::uint64_t at, std::string* why)
{
    const std::optional<std::string> end = archive.read(at, kEndRecordSize);
    if (!end) {
        *why = "the end record cannot be read";
        return std::nullopt;
    }
    const char* e = end->data();
    DirectorySpan span{le32(e + 16), le32(e + 12), le16(e + 10), at};
    const std::optional<std::string> locator =
        at >= kZip64LocatorSize ? archive.read(at - kZip64LocatorSize, kZip64LocatorSize) : std::nullopt;
    if (!locator || le32(locator->data()) != kZip64Locator) {
        if (le16(e + 4) != 0 || le16(e + 6) != 0 || le16(e + 8) != le16(e + 10)) {
            *why = "the end record names more than one disk";
            return std::nullopt;
        }
    } else {
        const std::uint64_t recordAt = le64(locator->data() + 8);
        const std::optional<std::string> record = archive.read(recordAt, kZip64EndRecordSize);
        if (!record || le32(record->data()) != kZip64EndRecord
            || recordAt + kZip64EndRecordSize > at - kZip64LocatorSize) {
            *why = "the ZIP64 end record is not where its locator says";
            return std::nullopt;
        }
        const char* r = record->data();
        if (le32(r + 16) != 0 || le32(r + 20) != 0 || le64(r + 24) != le64(r + 32)) {
            *why = "the ZIP64 end record names more than one disk";
            return std::nullopt;
        }
        span = DirectorySpan{le64(r + 48), le64(r + 40), le64(r + 32), recordAt};
    }
    if (span.offset > span.end || span.size > span.end - span.offset) {
        *why = fmt::format("the directory ({} bytes at {}) does not lie before the end record at {}", span.size,
                           span.offset, span.end);
        return std::nullopt;
    }
    if (span.size > kMaxDirectoryBytes) {
        *why = fmt::format("the directory of {} bytes is larger than {}", span.size, kMaxDirectoryBytes);
        return std::nullopt;
    }
    return span;
}

// The 64-bit sizes and offset of the ZIP64 extra field, for those of the entry that are
// saturated (0xFFFFFFFF), in the field's order; false when the field is missing or short.
bool readZip64Extra(const char* extra, std::size_t length, std::uint64_t* values[], std::size_t count)
{
    for (std::size_t at = 0; at + 4 <= length;) {
        const std::uint16_t id = le16(extra + at);
        const std::uint16_t size = le16(extra + at + 2);
        if (at + 4 + size > length)
            return false;
        if (id == kZip64Extra) {
            std::size_t field = at + 4;
            for (std::size_t i = 0; i < count; ++i) {
                if (field + 8 > at + 4 + size)
                    return false;
                *values[i] = le64(extra + field);
                field += 8;
            }
            return true;
        }
        at += 4 + size;
    }
    return count == 0;
}

// The local header at the offset names the entry as the directory does, and lies before
// the directory.
bool localHeaderMatches(const Volumes& archive, std::uint64_t offset, const std::string& name, const DirectorySpan& span)
{
    if (offset > span.offset || kLocalHeaderSize + name.size() > span.offset - offset)
        return false;
    const std::optional<std::string> header = archive.read(offset, kLocalHeaderSize + name.size());
    return header && le32(header->data()) == kLocalHeader && le16(header->data() + 26) == name.size()
        && header->compare(kLocalHeaderSize, name.size(), name) == 0;
}

} // namespace

ZipDirectory ZipDirectory::read(const std::vector<std::string>& volumes)
{
    const Volumes archive(volumes);
    if (!archive.why().empty())
        return failed(archive.why());
    const std::optional<std::uint64_t> endAt = findEndRecord(archive);
    if (!endAt)
        return failed("no end record ends the archive");
    std::string why;
    const std::optional<DirectorySpan> span = directorySpan(archive, *endAt, &why);
    if (!span)
        return failed(why);
    const std::optional<std::string> bytes = archive.read(span->offset, static_cast<std::size_t>(span->size));
    if (!bytes)
        return failed("the directory cannot be read");

    ZipDirectory directory;
    const char* d = bytes->data();
    std::size_t at = 0;
    while (at < bytes->size()) {
        if (bytes->size() - at < kDirectoryEntrySize || le32(d + at) != kDirectoryEntry)
            return failed(fmt::format("the directory's entry {} is cut or damaged", directory.entries.size() + 1));
        const char* entry = d + at;
        const std::size_t nameLength = le16(entry + 28);
        const std::size_t extraLength = le16(entry + 30);
        const std::size_t length = kDirectoryEntrySize + nameLength + extraLength + le16(entry + 32);
        if (length > bytes->size() - at)
            return failed(fmt::format("the directory's entry {} is cut", directory.entries.size() + 1));
        ZipDirectoryEntry found{std::string(entry + kDirectoryEntrySize, nameLength), le32(entry + 24),
                                (le16(entry + 8) & kUtf8Flag) != 0};
        std::uint64_t packed = le32(entry + 20);
        std::uint64_t offset = le32(entry + 42);
        std::uint64_t* saturated[3];
        std::size_t count = 0;
        for (std::uint64_t* value : {&found.size, &packed, &offset}) {
            if (*value == 0xFFFFFFFFu)
                saturated[count++] = value;
        }
        if (le16(entry + 34) != 0 || !readZip64Extra(entry + kDirectoryEntrySize + nameLength, extraLength, saturated, count))
            return failed(fmt::format("the directory's entry \"{}\" is damaged", found.name));
        if (!localHeaderMatches(archive, offset, found.name, *span))
            return failed(fmt::format("the entry \"{}\" is not where the directory says", found.name));
        directory.entries.push_back(std::move(found));
        at += length;
    }
    if (directory.entries.size() != span->entries) {
        return failed(fmt::format("the end record counts {} entries, the directory holds {}", span->entries,
                                  directory.entries.size()));
    }
    directory.ok = true;
    return directory;
}
