#pragma once

#include <helmkit/held_folder.h>

#include <functional>
#include <string>
#include <vector>

// Packing files into a zip archive and unpacking a downloaded one. Each call is
// self-contained and blocks its caller for the whole operation.
class ZipUtil {
public:
    // Asked while an archive is unpacked, on the unpacking thread; false stops it.
    using KeepGoing = std::function<bool()>;

    // Why an unpacking failed.
    enum class Failure {
        None,               // it did not
        Stopped,            // keepGoing answered false
        NoLibrary,          // libarchive cannot be loaded
        UnreadableArchive,  // missing, no zip archive, damaged or cut short (a volume missing),
                            // its entries not those its directory lists (ZipDirectory.h)
        NoFiles,            // the archive holds no file
        DamagedEntry,       // an entry's data cannot be read, or is not as long as the directory says
        EncryptedEntry,     // an entry's data is encrypted (it needs a password)
        UnsafeEntry,        // an entry that would land outside outDir, or a link or a device
        UnreadableName,     // an entry name that is neither UTF-8 nor CP936, or holds a NUL byte
        SameName,           // an entry with another entry's name (ZipNames.h), or a file where
                            // another entry has a folder
        NameClash,          // an entry whose name, cut to fit the file system, is another entry's
        WriteFailed,        // a file or folder cannot be written: writeError
    };

    // How an unpacking ended. Converts to true on success.
    struct Extraction {
        bool ok = false;
        Failure failure = Failure::None;
        // The entry the failure concerns as the archive names it (UTF-8); for a write
        // failure the path below outDir that cannot be written. Empty when the
        // failure concerns no entry (the archive, outDir itself).
        std::string entry;
        // On a failure to write a file or folder, the system's error number (ENOSPC
        // for a full disk); 0 for any other failure and for a stop.
        int writeError = 0;
        // What a successful unpacking wrote: the files under their own names, and the
        // folders it made, outer ones first. Empty after a failure or a stop.
        std::vector<std::wstring> files;
        std::vector<std::wstring> folders;
        // The folder unpacked into.
        std::wstring outDir;

        explicit operator bool() const { return ok; }
    };

    // Creates the zip archive at `archive` holding the given files (each stored
    // under its file name; a folder is stored with everything below it). False,
    // with an error line in the log, when a file cannot be read or the archive
    // cannot be written; a half-written archive is removed.
    static bool compress(const std::vector<std::wstring>& files, const std::wstring& archive);

    // Extracts every entry of the zip archive into outDir (created when missing).
    // `archive` may also be the first volume "name.zip.001" of an archive split
    // into raw pieces: the volumes .001, .002, ... are read as one stream.
    // The archive is held to its central directory, read before anything is written
    // (ZipDirectory): an archive whose directory cannot be read whole, whose entries
    // are not those the directory lists, or that holds no file, fails as damaged; so
    // does an entry whose unpacked length differs from the directory's.
    // Nothing is written outside outDir: an entry with an absolute name, a drive
    // letter, a ".." component (backslashes count as separators) or one that is a
    // link or a device is refused and fails the extraction. Names without the
    // UTF-8 flag are read as UTF-8 when they are valid UTF-8, as CP936 otherwise (a
    // Unicode path field given beside one is taken instead); a name holding a NUL
    // byte fails. Each part of an entry's name longer than the file system takes is
    // cut to fit (helmkit::fittedName). Every entry must name a file or folder of its
    // own: two names that are one (ZipNames.h: GAME.NES and game.nes, a name with an
    // invisible character, a name composed otherwise), one only through such a cut,
    // or a file where another entry has a folder fail the extraction.
    //
    // Each file is written under a temporary name (".orvane-unpack-" and a random
    // suffix) beside its place and takes its own name only once every entry has
    // been written whole, so no file ever holds part of an entry under its own
    // name; a file already in outDir under that name is replaced only then (the
    // archive itself too, once it has been read). What it places is listed in outDir
    // before it is placed, and the list goes once every file has its name
    // (UnpackStaging). What an unpacking cut off by the program's end left below
    // outDir (its temporary files and what its list names) goes as the call starts.
    // keepGoing, when given, is asked before each entry and each block of data. On
    // a failure, on an empty path, or when keepGoing answers false, the result is
    // false and what the call wrote (temporary files, files that took their names,
    // folders it made) is deleted again.
    static Extraction extract(const std::wstring& archive, const std::wstring& outDir,
                              const KeepGoing& keepGoing = {});

    // Deletes what a successful extract wrote: its files, then the folders it made
    // that are empty by then, each reached from outDir without following a link. For
    // an unpacking that must not stay.
    static void removeExtracted(const Extraction& done);

    // Deletes what unpackings into outDir (opened as `folder`) cut off by the
    // program's end left below it (their temporary files, the files and folders their
    // lists name, never through a link), for a download given up before its
    // unpacking ran to its end. Skipped (false) while an unpacking into outDir, or
    // into a folder above or below it, runs. Any thread.
    static bool removeLeftovers(const std::wstring& outDir, helmkit::HeldFolder& folder);
};
