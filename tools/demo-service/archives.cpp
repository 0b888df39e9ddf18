#include "archives.h"

#include <archive.h>
#include <archive_entry.h>

#include <ctime>
#include <memory>
#include <stdexcept>

namespace demo {

namespace {

// A fixed time stamp, so that the same entries always give the same bytes (and md5).
constexpr std::time_t kEntryTime = 1764547200;

la_ssize_t appendToString(struct archive*, void* target, const void* buffer, size_t length)
{
    static_cast<std::string*>(target)->append(static_cast<const char*>(buffer), length);
    return static_cast<la_ssize_t>(length);
}

void check(struct archive* a, int status)
{
    if (status < ARCHIVE_WARN)
        throw std::runtime_error(std::string("zip writing failed: ") + archive_error_string(a));
}

} // namespace

std::string makeZip(const std::vector<ArchiveEntry>& entries)
{
    std::string out;
    std::unique_ptr<struct archive, decltype(&archive_write_free)> a(archive_write_new(), archive_write_free);
    check(a.get(), archive_write_set_format_zip(a.get()));
    // Names travel as UTF-8 with the zip's UTF-8 flag set, whatever the locale.
    check(a.get(), archive_write_set_format_option(a.get(), "zip", "hdrcharset", "UTF-8"));
    // Stored, not deflated: the stand-in bytes do not compress, and deflating a game of
    // 12 MiB made the first answer that names it (with its MD5) wait seconds on a busy
    // machine, past the client's read limit.
    check(a.get(), archive_write_set_format_option(a.get(), "zip", "compression", "store"));
    check(a.get(), archive_write_set_bytes_in_last_block(a.get(), 1));
    check(a.get(), archive_write_open2(a.get(), &out, nullptr, appendToString, nullptr, nullptr));

    for (const auto& item : entries) {
        std::unique_ptr<struct archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(),
                                                                                   archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), item.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), static_cast<mode_t>(item.mode));
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(item.content.size()));
        archive_entry_set_mtime(entry.get(), kEntryTime, 0);
        check(a.get(), archive_write_header(a.get(), entry.get()));
        if (!item.content.empty() &&
            archive_write_data(a.get(), item.content.data(), item.content.size()) < 0)
            check(a.get(), ARCHIVE_FATAL);
    }
    check(a.get(), archive_write_close(a.get()));
    return out;
}

} // namespace demo
