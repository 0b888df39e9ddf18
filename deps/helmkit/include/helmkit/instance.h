#pragma once

#include <string>

// One running copy per session and per data folder. The first copy holds two
// exclusive locks: one on "<name>.lock" in $XDG_RUNTIME_DIR, the session's copy,
// which listens on the local socket "<name>.sock" there; and one on "<name>.lock"
// in the data folder "<appDataDir>/<name>" (made with its parents, mode 0700),
// whose library no other copy may use, whatever session or runtime folder it runs
// in. Without $XDG_RUNTIME_DIR the data folder holds the one lock and the socket.
// A later copy of the same session finds the session's lock taken and sends
// kActivateMessage to the socket; one of another session cannot reach that copy.
// The locks and the socket are close-on-exec, so a program started by the first
// copy (a restarted copy included) never inherits them. The name must be a plain
// file name.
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

// Takes the locks for the name and keeps them until releaseInstanceMutex or the end
// of the process; the session's lock first. None when this process took them; a
// process that finds another copy, or fails, keeps no lock. When a lock cannot be taken for
// any other reason (no folder, no lock file), None with the reason in *failure,
// which is cleared otherwise: the caller must not take that for "not running".
RunningCopy isAlreadyRunning(const wchar_t* name, std::string* failure = nullptr);

// Sends kActivateMessage to the running copy's socket. True when the whole message
// was sent; false when no copy listens there.
bool activateRunningInstance(const wchar_t* name);

// Gives the locks up (before a restart starts the new copy).
void releaseInstanceMutex();

} // namespace helmkit
