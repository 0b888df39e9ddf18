#pragma once

#include <QCoreApplication>
#include <QString>

#include <string>
#include <vector>

// Why a download task failed, as it is kept: a cause with its details, never words.
// A task's `reason` (and the "reason" column of its stored row) holds it as a small
// JSON text, {"cause":"http-not-found","details":["404"]}, and DownloadReason::words
// words it each time it is shown, in the window's language of that moment. Rows
// stored by earlier versions hold the words they were told in: those are shown as
// they stand. A cause this version does not know (stored by a later one) is shown
// as a plain failure.
//
// A new reason: a Cause below, then its row in the table of DownloadReason.cpp: its
// stored name (kept for good once released), its Chinese source text with %1, %2 ...
// for its details (translated in the context "DownloadReason"), and what each detail
// is. A cause given more details later keeps its earlier text for the rows kept
// without them. A detail is plain text (a name), or itself a cause worded when shown: a system
// error number or an error of the HTTP client. Where the failure is met, the
// pipeline ends the run with DownloadReason::of(Cause::..., {details}).
class DownloadReason {
    Q_DECLARE_TR_FUNCTIONS(DownloadReason)

public:
    enum class Cause {
        NoAddress,               // no address to download from
        NotOnServer,             // HTTP 404 or 410: status
        DownloadRefused,         // HTTP 401 or 403: status
        ServerError,             // HTTP 5xx: status
        OtherHttpStatus,         // any other error status: status
        NoAnswer,                // no answer: the HTTP client's error
        NoSize,                  // the answer states no size
        SizeOutOfRange,          // a size larger than a download may be
        TargetOutsideFolder,     // a target path outside the item's folder
        ModuleNotListed,         // a module item's module left the list: name
        ModuleNotListedToInstall,// the same, found at the install: name
        FolderNotMade,           // the item's folder cannot be made: system error, folder
        OpenFailed,              // the partial file cannot be opened: system error, path
        DiskFull,                // no space left (ENOSPC, EDQUOT): path
        FileTooLarge,            // beyond the size the system allows (EFBIG): path
        WriteFailed,             // a write of the partial file failed: system error, path
        SizeMismatch,            // the file is not as large as announced
        PastAnnouncedSize,       // the server sent more than it announced: size
        SaveFailed,              // the complete file cannot take its name: system error, name
        ChecksumMismatch,        // the file's MD5 is not the catalogue's
        UnpackNoLibrary,         // libarchive cannot be loaded
        UnpackUnreadable,        // no zip archive, damaged or cut short
        UnpackNoFiles,           // an archive that holds no file
        UnpackDamagedEntry,      // an entry's data cannot be read: entry
        UnpackEncryptedEntry,    // an entry is encrypted: entry
        UnpackUnsafeEntry,       // an entry would land outside the folder: entry
        UnpackUnreadableName,    // an entry name that is no text
        UnpackSameName,          // two entries of one name: entry
        UnpackNameClash,         // two entries on one cut name: entry
        UnpackWriteFailed,       // a file cannot be written: path, system error
        UnpackFailed,            // any other unpacking failure
        InstallerNotStarted,     // a module's installer could not start: module
        InstallerStopped,        // it was stopped before its end: module
        ModuleNotInstalled,      // it ended, the module is not there: module, prefix
    };

    // The reason as it is kept, for the details in the order of the cause's text.
    static std::wstring of(Cause cause, const std::vector<QString>& details = {});
    // The cause of an error status of an HTTP answer, with the status.
    static std::wstring ofHttpStatus(int status);
    // A failed write of the file at `path` with the system's error number: the full
    // disk and the size limit have causes of their own, with the path; any other error
    // is `otherwise` with its details (by default the error number and the path).
    static std::wstring ofWriteError(int error, const QString& path, Cause otherwise = Cause::WriteFailed,
                                     const std::vector<QString>& details = {});

    // The kept reason in words; a text that is no kept cause (a row of an earlier
    // version) as it stands; empty for an empty reason.
    static QString words(const std::wstring& kept);
};
