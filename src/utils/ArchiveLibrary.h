#pragma once

#include <archive.h>
#include <archive_entry.h>

// The libarchive functions that the zip packing and unpacking call, from
// libarchive loaded on first use rather than with the program: it and the
// compression, ACL and XML libraries it pulls in are needed only once a download is
// unpacked or a crash report packed, never for the start.
struct ArchiveLibrary {
    decltype(&archive_entry_copy_stat) entryCopyStat;
    decltype(&archive_entry_filetype) entryFiletype;
    decltype(&archive_entry_free) entryFree;
    decltype(&archive_entry_hardlink) entryHardlink;
    decltype(&archive_entry_is_encrypted) entryIsEncrypted;
    decltype(&archive_entry_new) entryNew;
    decltype(&archive_entry_pathname) entryPathname;
    decltype(&archive_entry_perm) entryPerm;
    decltype(&archive_entry_set_pathname) entrySetPathname;
    decltype(&archive_entry_set_size) entrySetSize;
    decltype(&archive_entry_symlink) entrySymlink;
    decltype(&archive_errno) errorNumber;
    decltype(&archive_error_string) errorString;
    decltype(&archive_read_data_block) readDataBlock;
    decltype(&archive_read_free) readFree;
    decltype(&archive_read_new) readNew;
    decltype(&archive_read_next_header) readNextHeader;
    decltype(&archive_read_open_filenames) readOpenFilenames;
    decltype(&archive_read_support_format_zip) readSupportFormatZip;
    decltype(&archive_write_close) writeClose;
    decltype(&archive_write_data) writeData;
    decltype(&archive_write_free) writeFree;
    decltype(&archive_write_header) writeHeader;
    decltype(&archive_write_new) writeNew;
    decltype(&archive_write_open_filename) writeOpenFilename;
    decltype(&archive_write_set_format_option) writeSetFormatOption;
    decltype(&archive_write_set_format_zip) writeSetFormatZip;
};

// Loads libarchive on the first call (thread-safe) and keeps it for the process;
// null, with an error line in the log, when the library or one of its functions
// cannot be found.
const ArchiveLibrary* archiveLibrary();
