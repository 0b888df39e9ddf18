#pragma once

#include <string>

// One running copy per user. The first copy holds an exclusive lock on
// "<name>.lock" and listens on the local socket "<name>.sock"; a later copy
// finds the lock taken and sends kActivateMessage to the socket. Both live in
// $XDG_RUNTIME_DIR, else in the data folder "<appDataDir>/<name>" (made with its
// parents, mode 0700). The lock and the socket are close-on-exec, so a program started by the
// first copy (a restarted copy included) never inherits them. The name must be a
// plain file name.
namespace helmkit {

// What a later copy sends to the running copy, which then shows its main window.
inline constexpr char kActivateMessage[] = "activate\n";

// The path of the local socket for the name; the running copy listens on it
// (QLocalServer takes the full path). Empty when no folder for it is known.
std::wstring instanceSocketPath(const wchar_t* name);

// Takes the lock for the name and keeps it until releaseInstanceMutex or the end of
// the process. True when another process holds it; false when this process took
// it. When the lock cannot be taken for any other reason (no folder, no lock
// file), false with the reason in *failure, which is cleared otherwise: the caller
// must not take that for "not running".
bool isAlreadyRunning(const wchar_t* name, std::string* failure = nullptr);

// Sends kActivateMessage to the running copy's socket. True when the whole message
// was sent; false when no copy listens there.
bool activateRunningInstance(const wchar_t* name);

// Gives the lock up (before a restart starts the new copy).
void releaseInstanceMutex();

} // namespace helmkit
