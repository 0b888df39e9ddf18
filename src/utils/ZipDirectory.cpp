#include "utils/ZipDirectory.h"

#include <helmkit/input_file.h>

#include <fmt/format.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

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
constexpr std::uint16_t kUnicodePathExtra = 0x7075;
// Before the name in a Unicode path field: its version and the stored name's CRC.
constexpr std::size_t kUnicodePathHead = 5;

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

// The data of the extra field of that id among the extra fields; nothing without one,
// or when the fields run past their length.
std::optional<std::string_view> extraField(std::string_view extra, std::uint16_t id)
{
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::size_t size = le16(extra.data() + at + 2);
        if (at + 4 + size > extra.size())
            return std::nullopt;
        if (le16(extra.data() + at) == id)
            return extra.substr(at + 4, size);
        at += 4 + size;
    }
    return std::nullopt;
}

// Takes the 64-bit values of the ZIP64 field for those that are saturated
// (0xFFFFFFFF), in the field's order; false when the field is missing or short.
bool readZip64Extra(std::string_view extra, std::uint64_t* values[], std::size_t count)
{
    if (count == 0)
        return true;
    const std::optional<std::string_view> field = extraField(extra, kZip64Extra);
    if (!field || field->size() < 8 * count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        *values[i] = le64(field->data() + 8 * i);
    return true;
}

// The name, or the name of the Unicode path field among the extra fields, holds a NUL.
bool nulInName(std::string_view name, std::string_view extra)
{
    const std::optional<std::string_view> unicode = extraField(extra, kUnicodePathExtra);
    return name.find('\0') != std::string_view::npos
        || (unicode && unicode->size() > kUnicodePathHead
            && unicode->find('\0', kUnicodePathHead) != std::string_view::npos);
}

// The entry's local header, where the directory says it is: its length with name and
// extra fields, and whether that name (or its Unicode path field) holds a NUL; nothing
// when no local header of the same name lies there, before the directory.
struct LocalHeader {
    std::uint64_t length = 0;
    bool nulInName = false;
};

std::optional<LocalHeader> localHeaderOf(const Volumes& archive, const ZipDirectoryEntry& entry,
                                         const DirectorySpan& span)
{
    const std::uint64_t room = entry.offset <= span.offset ? span.offset - entry.offset : 0;
    const std::optional<std::string> fixed = room >= kLocalHeaderSize ? archive.read(entry.offset, kLocalHeaderSize)
                                                                      : std::nullopt;
    if (!fixed || le32(fixed->data()) != kLocalHeader || le16(fixed->data() + 26) != entry.name.size())
        return std::nullopt;
    const std::uint64_t length = kLocalHeaderSize + entry.name.size() + le16(fixed->data() + 28);
    const std::optional<std::string> header =
        length <= room ? archive.read(entry.offset, static_cast<std::size_t>(length)) : std::nullopt;
    if (!header || header->compare(kLocalHeaderSize, entry.name.size(), entry.name) != 0)
        return std::nullopt;
    const std::string_view extra = std::string_view(*header).substr(kLocalHeaderSize + entry.name.size());
    return LocalHeader{length, nulInName(entry.name, extra)};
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
    // Where each entry's data ends at the least: its local header and packed bytes.
    std::vector<std::uint64_t> dataEnds;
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
        const std::string_view name(entry + kDirectoryEntrySize, nameLength);
        const std::string_view extra(entry + kDirectoryEntrySize + nameLength, extraLength);
        ZipDirectoryEntry found{std::string(name), le32(entry + 24), le32(entry + 42), nulInName(name, extra)};
        std::uint64_t packed = le32(entry + 20);
        std::uint64_t* saturated[3];
        std::size_t count = 0;
        for (std::uint64_t* value : {&found.size, &packed, &found.offset}) {
            if (*value == 0xFFFFFFFFu)
                saturated[count++] = value;
        }
        if (le16(entry + 34) != 0 || !readZip64Extra(extra, saturated, count) || packed > span->offset)
            return failed(fmt::format("the directory's entry \"{}\" is damaged", found.name));
        const std::optional<LocalHeader> local = localHeaderOf(archive, found, *span);
        if (!local)
            return failed(fmt::format("the entry \"{}\" is not where the directory says", found.name));
        found.nulInName = found.nulInName || local->nulInName;
        dataEnds.push_back(found.offset + local->length + packed);
        directory.entries.push_back(std::move(found));
        at += length;
    }
    if (directory.entries.size() != span->entries) {
        return failed(fmt::format("the end record counts {} entries, the directory holds {}", span->entries,
                                  directory.entries.size()));
    }
    // In the order of their data, each entry's data must end before the next begins.
    std::vector<std::size_t> order(directory.entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&directory](std::size_t a, std::size_t b) {
        return directory.entries[a].offset < directory.entries[b].offset;
    });
    std::vector<ZipDirectoryEntry> inOrder;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::uint64_t next = i + 1 < order.size() ? directory.entries[order[i + 1]].offset : span->offset;
        if (dataEnds[order[i]] > next)
            return failed(fmt::format("the entry \"{}\" overlaps the next", directory.entries[order[i]].name));
        inOrder.push_back(std::move(directory.entries[order[i]]));
    }
    directory.entries = std::move(inOrder);
    directory.ok = true;
    return directory;
}
