#pragma once

#include <string>
#include <vector>

// The registry of the Windows programs the application runs: they run under Wine,
// so their registry is the Wine prefix's ($WINEPREFIX, else ~/.wine). While no Wine
// server of the prefix runs, the keys of HKEY_LOCAL_MACHINE are read from its
// system.reg, those of HKEY_CURRENT_USER from its user.reg. A running server keeps
// what its programs write in memory and puts it in those files only now and then,
// so while one runs a read asks it through "wine regedit.exe /e" (the caller's
// thread waits for regedit, a Wine start; the file is read, with a line on
// standard error, when regedit fails). The server is found under whatever
// temporary folder it was started in, and regedit is sent to it. Without a prefix
// every read finds nothing. A registry file that cannot be read (a folder, a FIFO,
// a file the user may not read, one far larger than any real one) reads as a
// registry that cannot be opened, with a line on standard error that names it and
// says why; nothing waits on it. A registry file is read within milliseconds when
// it has a real hive's size (a few MiB) and at most seconds at the size limit, a
// value or key line longer than any the program reads left undecoded. Every read
// runs on a thread of its own that the program's quit (helmkit::ChildWaitsEnded)
// leaves, as it is or when the quit comes: a file on a mount that never answers (a
// stopped network share) holds the read, never the quit, and a read the quit cut
// short counts as a file that cannot be read. The start-with-the-system value is an
// XDG autostart entry instead.
namespace helmkit {

enum class RegistryRoot { LocalMachine, CurrentUser };

// The two views of HKEY_LOCAL_MACHINE\Software in a 64-bit prefix; a 32-bit
// prefix has one view only, which both give.
enum class RegistryView { Bits32, Bits64 };

// The folder of the Wine prefix the Windows programs run in: $WINEPREFIX when set,
// else ~/.wine; empty when no home folder is known.
std::wstring winePrefix();

// A file or folder of the Wine prefix by its path below the prefix folder
// ("drive_c/windows/SysWOW64/x.dll"), each name matched without regard to ASCII
// letter case, as Windows programs find it (Wine keeps its folders in lower case).
// A name that is not there is kept as given. Empty without a prefix.
std::wstring winePrefixPath(const std::wstring& relative);

// Error codes of regReadString, as the Windows registry gives them.
inline constexpr long kRegistryFileNotFound = 2;
inline constexpr long kRegistryMoreData = 234;
// The registry file is there but cannot be read (ERROR_REGISTRY_IO_FAILED).
inline constexpr long kRegistryReadFailed = 1016;

// Writes the autostart entry "<valueName>.desktop" in $XDG_CONFIG_HOME/autostart
// (else ~/.config/autostart) that starts the command: one program path, written to
// Exec quoted by the Desktop Entry rules. True when the entry was written.
bool setAutoStart(const std::wstring& valueName, const std::wstring& command);

// Removes that entry. False when it was not there or cannot be removed.
bool removeAutoStart(const std::wstring& valueName);

// Runs "wine regedit.exe /e <file> <key>" and waits for it (at most a minute);
// true when the key was written to the file. A failed export leaves the file as
// it was. An absolute file path is handed over through Wine's Z: drive.
bool exportRegistry(const std::string& key, const std::string& file);

// Runs "wine regedit.exe /s <file>" (a silent merge) and waits for it (at most a
// minute), so that a program started next finds the values; true when regedit
// ended with exit code 0.
bool importRegistry(const std::string& file);

// True when the DisplayName of an entry under
// HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall of the
// view matches the pattern as a whole (a match inside the name does not count).
// Names of 255 bytes or more in the ANSI code page of Chinese Windows (936: two
// bytes for a Chinese character) are skipped, as under Windows.
// Patterns are RE2 regular expressions (Perl-like, no backreferences or
// lookaround) and match in time linear in the name. A pattern longer than 1024
// bytes or that RE2 cannot compile matches nothing, with one line on standard error.
// Without that key: "Failed to open registry key." on standard error and false.
bool findUninstallEntry(const std::string& pattern, RegistryView view);

// findUninstallEntry in the 32-bit view, then, on a 64-bit machine, in the 64-bit view.
bool isSoftwareInstalled(const std::string& pattern);

// The display names of the uninstall entries of both views as one read found them,
// so that many checks made together cost one read of the registry: while a Wine
// server of the prefix runs, one regedit for each view, run side by side, instead
// of two for every isSoftwareInstalled. Made on the caller's thread, which waits
// for that read; afterwards any thread may ask it. A view whose key is missing
// holds no names (nothing is printed).
class InstalledSoftware {
public:
    static InstalledSoftware read();

    // isSoftwareInstalled's answer from the names read: the pattern (RE2, matched
    // against a whole name; a pattern it cannot take matches nothing, with one line
    // on standard error) matches a name of the 32-bit view or, on a 64-bit machine,
    // of the 64-bit view.
    bool contains(const std::string& pattern) const;

    // Which registry file could not be read and why ("/home/u/.wine/system.reg: Is a
    // directory"), for a log line; empty when every read succeeded or found no file.
    const std::string& readFailure() const { return readFailure_; }

private:
    static InstalledSoftware readNow();

    std::vector<std::string> names32_; // UTF-8
    std::vector<std::string> names64_;
    std::string readFailure_;
};

// Reads one value of the key (the key's own view, no redirection) as text: 0 and
// the text up to its first NUL in `out`. Without the key: "Failed to open registry
// key." on standard error and kRegistryFileNotFound. Without the value, or with a
// value longer than 510 bytes (254 UTF-16 characters and the NUL):
// "Failed to RegQueryValueEx." and kRegistryFileNotFound or kRegistryMoreData.
// kRegistryReadFailed when the registry file cannot be read.
// `out` stays as it was on failure.
long regReadString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName,
                   std::wstring& out);

// regReadString without the line on standard error, for a lookup to which a
// missing key or value is an ordinary answer.
long regQueryString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName,
                    std::wstring& out);

// regQueryString as the prefix's registry files hold the value: never asks a running
// Wine server, so it never waits for Wine, however the server fares. A server saves
// what its programs changed there within about half a minute and when it ends, so a
// change younger than that may be missing. Any thread. On kRegistryReadFailed,
// `failure` (when given) says which file could not be read and why.
long regQuerySavedString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName,
                         std::wstring& out, std::string* failure = nullptr);

} // namespace helmkit
