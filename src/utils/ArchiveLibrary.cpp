/*
 * Resolves every libarchive function the zip code uses from the shared library at run time, and
 * caches the result for the process in a function-local static. One missing symbol makes the whole
 * table unavailable, so callers get either a complete table or null.
 */
#include "utils/ArchiveLibrary.h"

#include <helmkit/runtime_library.h>

#include <spdlog/spdlog.h>

#include <optional>

namespace {

// The runtime name of libarchive (its soname), as the program would have linked it.
constexpr const char* kLibraryName = "libarchive.so.13";

std::optional<ArchiveLibrary> load()
{
    helmkit::RuntimeLibrary library(kLibraryName);
    // Value-initialised, so every pointer starts null.
    ArchiveLibrary archive{};
    // The && chain stops at the first failure: loaded() is checked before any lookup, and once one
    // symbol is missing the later ones are not looked up.
    const bool complete = library.loaded()
        && library.resolve("archive_entry_copy_stat", archive.entryCopyStat)
        && library.resolve("archive_entry_filetype", archive.entryFiletype)
        && library.resolve("archive_entry_free", archive.entryFree)
        && library.resolve("archive_entry_hardlink", archive.entryHardlink)
        && library.resolve("archive_entry_is_encrypted", archive.entryIsEncrypted)
        && library.resolve("archive_entry_new", archive.entryNew)
        && library.resolve("archive_entry_pathname", archive.entryPathname)
        && library.resolve("archive_entry_perm", archive.entryPerm)
        && library.resolve("archive_entry_set_pathname", archive.entrySetPathname)
        && library.resolve("archive_entry_set_size", archive.entrySetSize)
        && library.resolve("archive_entry_symlink", archive.entrySymlink)
        && library.resolve("archive_errno", archive.errorNumber)
        && library.resolve("archive_error_string", archive.errorString)
        && library.resolve("archive_read_data_block", archive.readDataBlock)
        && library.resolve("archive_read_free", archive.readFree)
        && library.resolve("archive_read_new", archive.readNew)
        && library.resolve("archive_read_next_header", archive.readNextHeader)
        && library.resolve("archive_read_open_filenames", archive.readOpenFilenames)
        && library.resolve("archive_read_support_format_zip", archive.readSupportFormatZip)
        && library.resolve("archive_write_close", archive.writeClose)
        && library.resolve("archive_write_data", archive.writeData)
        && library.resolve("archive_write_free", archive.writeFree)
        && library.resolve("archive_write_header", archive.writeHeader)
        && library.resolve("archive_write_new", archive.writeNew)
        && library.resolve("archive_write_open_filename", archive.writeOpenFilename)
        && library.resolve("archive_write_set_format_option", archive.writeSetFormatOption)
        && library.resolve("archive_write_set_format_zip", archive.writeSetFormatZip);
    if (!complete) {
        // The log line carries library.error() to tell what failed.
        spdlog::error("zip archives cannot be read or written: {}", library.error());
        return std::nullopt;
    }
    return archive;
}

} // namespace

const ArchiveLibrary* archiveLibrary()
{
    // A function-local static is initialised once, and thread-safely since C++11, so load runs at
    // most once per process; a failed load is cached too and never retried.
    static const std::optional<ArchiveLibrary> library = load();
    // Points into the static optional, so it stays valid until the process ends.
    return library ? &*library : nullptr;
}
