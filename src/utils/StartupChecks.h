#pragma once

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <string>

namespace helmkit {
struct LockFailure;
}

// The start-up steps that can find the program unable to run safely, and what
// the user is told then. Each failure is logged and shown through the caller's
// message functions, so that start-up never ends in an unhandled exception.
class StartupChecks {
    Q_DECLARE_TR_FUNCTIONS(StartupChecks)

public:
    using Tell = std::function<void(const QString& text)>;

    // Opens the library database at dbPath. A damaged file that was moved aside is
    // told once through notice (with where it went), and so is a library that could
    // only be opened for reading; any failure to open a library is told through
    // fatal, with its cause in words, and gives false: the program must not go on.
    // Rows that a read skips because they cannot be read are told from then on
    // (LibraryNotice::reportUnreadableRows).
    static bool openLibrary(const std::wstring& dbPath, const Tell& notice, const Tell& fatal);

    // The data folder's single-instance lock could not be taken: another copy may be
    // running on the library, so the program must not go on. Told through fatal, with
    // the lock file and why in words.
    static void instanceLockFailed(const helmkit::LockFailure& failure, const Tell& fatal);

    // A copy of the program that runs in another session of the user (another
    // runtime folder) uses the data folder: this copy cannot bring it forward and
    // must not use its library. Told through fatal.
    static void runningInAnotherSession(const std::wstring& dataDir, const Tell& fatal);
};
