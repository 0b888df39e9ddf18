#pragma once

#include <optional>
#include <string>

// One running copy per session and per data folder. The first copy holds two
// exclusive locks: one on "<name>.lock" in $XDG_RUNTIME_DIR, the session's copy,
// which listens on the local socket "<name>.sock" there; and one on "<name>.lock"
// in the data folder "<appDataDir>/<name>" (made with its parents, mode 0700),
// whose library no other copy may use, whatever session or runtime folder it runs
// in. A runtime folder that is missing is made (mode 0700); without a usable one
// ($XDG_RUNTIME_DIR unset, or naming no folder this process can make or write in)
// the data folder holds the one lock and the socket.
// A later copy of the same session finds the session's lock taken and sends
// kActivateMessage to the socket; one of another session cannot reach that copy.
// The locks and the socket are close-on-exec, so a program started by the first
// copy (a restarted copy included) never inherits them. The lock files are opened
// as regular files only and without waiting (helmkit/regular_file.h): a FIFO,
// device or folder in a lock file's place is a lock that cannot be taken. The name
// must be a plain file name.
namespace helmkit {

// What a later copy sends to the running copy, which then shows its main window.
inline constexpr char kActivateMessage[] = "activate\n";

// The path of the local socket for the name; the running copy listens on it
// (QLocalServer takes the full path). Empty when no folder for it is known.
std::wstring instanceSocketPath(const wchar_t* name);

// Where another copy of the program runs, as isAlreadyRunning found it.
enum class RunningCopy {
    None,             // none: this process took the locks
    InThisSession,    // a copy of this session, reached through instanceSocketPath
    InAnotherSession, // a copy of another session (runtime folder) on the same data
                      // folder: its socket is out of reach
};

// Why a lock could not be taken.
struct LockFailure {
    // The lock file, or the folder that could not be made or used for it; empty
    // when no data folder is known at all.
    std::string path;
    // The system's error number; 0 when no regular file stands at the path (a FIFO,
    // a device or a socket).
    int error = 0;

    // "<path>: <reason>" for a log line.
    std::string text() const;
};

// What isAlreadyRunning could not do.
struct InstanceCheck {
    // The data folder's lock could not be taken: another copy may be using the
    // library, and the caller must not take RunningCopy::None for "not running".
    std::optional<LockFailure> dataLock;
    // The session's lock could not be taken (no usable runtime folder, or no usable
    // lock file in it): the data folder's lock decided alone, and a copy found
    // holding it is taken for one of this session, to be activated.
    std::optional<LockFailure> sessionLock;
};

// Takes the locks for the name and keeps them until releaseInstanceMutex or the end
// of the process; the session's lock first. None when this process took them; a
// process that finds another copy, or fails, keeps no lock. When the data folder's
// lock cannot be taken for any other reason, None with check->dataLock set; check
// (when given) is reset first.
RunningCopy isAlreadyRunning(const wchar_t* name, InstanceCheck* check = nullptr);

// Sends kActivateMessage to the running copy's socket. True when the whole message
// was sent; false when no copy listens there.
bool activateRunningInstance(const wchar_t* name);

// Gives the locks up (before a restart starts the new copy).
void releaseInstanceMutex();

} // namespace helmkit
