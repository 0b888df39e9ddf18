#pragma once

#include <string>
#include <vector>

// Packing files into a zip archive and unpacking a downloaded one. Each call is
// self-contained and blocks its caller for the whole operation.
class ZipUtil {
public:
    // Creates the zip archive at `archive` holding the given files (each stored
    // under its file name; a folder is stored with everything below it). False,
    // with an error line in the log, when a file cannot be read or the archive
    // cannot be written; a half-written archive is removed.
    static bool compress(const std::vector<std::wstring>& files, const std::wstring& archive);

    // Extracts every entry of the zip archive into outDir (created when missing).
    // `archive` may also be the first volume "name.zip.001" of an archive split
    // into raw pieces: the volumes .001, .002, ... are read as one stream.
    // Nothing is written outside outDir: an entry with an absolute name, a drive
    // letter, a ".." component (backslashes count as separators) or one that is a
    // link or a device is refused and fails the extraction. Names without the
    // UTF-8 flag are read as UTF-8 when they are valid UTF-8, as CP936 otherwise.
    // An entry whose unpacked length differs from the size its header gives fails
    // the extraction. False on an empty path or any failure.
    static bool extract(const std::wstring& archive, const std::wstring& outDir);
};
