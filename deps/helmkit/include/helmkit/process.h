#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Starting, waiting for and ending other programs. No shell is ever involved:
// a command line is split into an argument vector by the rules below and the
// program is started directly. Every descriptor the library opens is
// close-on-exec, so no child inherits one by accident.
namespace helmkit {

// Splits a command line into arguments by the Windows rules:
// - blanks and tabs separate arguments outside double quotes;
// - a double quote starts or ends a quoted stretch, in which blanks and tabs
//   belong to the argument; "" inside a quoted stretch is one literal quote;
// - 2n backslashes followed by a quote give n backslashes and the quote acts
//   as above; 2n+1 backslashes followed by a quote give n backslashes and a
//   literal quote; backslashes not followed by a quote are taken literally
//   (so Windows paths need no escaping);
// - a quoted empty stretch ("") is an empty argument.
// The program name follows the same rules as the other arguments.
std::vector<std::string> splitCommandLine(const std::string& commandLine);
std::vector<std::wstring> splitCommandLine(const std::wstring& commandLine);

// What runCommandFor gives.
struct CommandOutput {
    // Everything the command wrote to standard output and standard error, as raw
    // bytes; "Error creating pipe" or "Error creating process" when it did not start.
    std::string output;
    bool started = false;
    // The output was read to its end and the program ended, within the limit.
    bool finished = false;
};

// Runs the command line (program searched on PATH) with standard input empty and
// reads what it writes to standard output and standard error until every writer
// has closed the output, then waits for the program to end; both together take at
// most `limitMs` milliseconds (negative: no limit). A program still running then, or
// whose output is still held open by what it started, is asked to end (SIGTERM)
// with its process group and killed (SIGKILL) when they have not after a short grace
// time, and the output read so far is given. While the waits on child programs are
// ended (ChildWaitsEnded) the same happens at once, and a command is not started
// then ("Error creating process"). The child is always reaped before the return;
// its exit code is not looked at. Blocks the calling thread; any thread may call.
CommandOutput runCommandFor(const std::string& commandLine, std::int64_t limitMs);

// runCommandFor without a limit: the output, or the failure text in its place.
std::string runCommand(const std::string& commandLine);

// runCommand cut into lines at each line feed; a carriage return right before a
// line feed belongs to the line end. Empty lines are kept, so output ending in a
// line end gives an empty last line. True when there are at least two lines.
bool runCommandLines(const std::string& commandLine, std::vector<std::string>& lines);

// True for a program that has to run under Wine: the extension is .exe, .com,
// .bat or .msi in any letter case.
bool isWindowsProgram(const std::wstring& program);

// A path as an argument for the program: for a Windows program an absolute path
// goes through Wine's Z: drive (Z:\home\...), the form Windows programs take
// for a file (a leading '/' reads as a switch to many of them); otherwise, and
// for a relative path, it stays as it is.
std::wstring pathForProgram(const std::wstring& program, const std::wstring& path);

// For a Windows program, the first name along the path (a folder or the file) that
// it cannot open, by the rules of Windows file names as Wine applies them: a name
// holding one of < > " | ? * \ or a control character; a name ending in a dot;
// a last name ending in a blank; a last name that is a device name (CON, PRN, AUX,
// NUL, COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, in any letter case, also before
// blanks, an extension or a colon). Windows reports error 123 for such a name. Empty for any
// other program, or when every name can be opened ("." and ".." are skipped).
std::optional<std::wstring> nameProgramCannotOpen(const std::wstring& program, const std::wstring& path);

class Process;
namespace detail {
Process adoptChild(int pid);
} // namespace detail

// A started program: its process id together with a pidfd, so that a signal never
// reaches another process that reused the id (on kernels without pidfd the id
// alone is used). Movable, not copyable.
//
// Every program started here leads a process group of its own, which the programs
// it starts join (a Windows program's group holds the Windows programs it started;
// Wine's server and services keep sessions of their own and are not part of it).
// Ending a program ends its group.
//
// One thread may wait while another calls terminate(); the waiting thread then
// sees the end. Destroying the object does not end the program: a program still
// running goes on by itself, as a closed process handle does on Windows.
class Process {
public:
    // Why the last start() failed.
    enum class StartError {
        None,         // started, or not tried yet
        WineMissing,  // a Windows program, and no Wine to run it ($WINE, else "wine" on PATH)
        NotFound,     // the program or the working folder does not exist
        NotPermitted, // the program may not be run (no execute permission, a folder)
        Other,        // the system refused for another reason (no memory, too many processes)
    };

    Process();
    ~Process();
    Process(Process&&) noexcept;
    Process& operator=(Process&&) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts the program with the arguments in the working folder (empty: the
    // current one). A program without a folder is taken from the working folder
    // when it is there, else searched on PATH. A Windows program is started
    // through Wine: $WINE, else "wine" on PATH, as "wine <program> <arguments>"
    // (Wine opens .bat and .msi files with their Windows handlers), in a UTF-8
    // locale so that Wine reads the arguments as they are given. Every program gets
    // WINEPREFIX set to the Wine prefix of winePrefix() (registry.h), whose registry
    // the application reads, also when the variable is not set here. Standard input
    // is empty, standard output and error are shared with this process. False
    // when the program cannot be started, startError() then says why (or when this
    // object already holds one, or the waits on child programs are ended:
    // ChildWaitsEnded).
    bool start(const std::wstring& program, const std::vector<std::wstring>& arguments = {},
               const std::wstring& workDir = {});

    // True once start() succeeded.
    bool isStarted() const;
    StartError startError() const;
    int pid() const;

    // Waits until the program has ended. False when nothing was started.
    bool wait();
    // Waits at most `ms` milliseconds (0: just looks); true when it has ended.
    // While the waits on child programs are ended (ChildWaitsEnded), the wait
    // ends the program first.
    bool waitFor(std::int64_t ms);

    // The exit code once the program has ended and has been waited for; a
    // program ended by a signal gives 128 plus the signal number. Empty while
    // it runs, before a wait, or when the end could not be read.
    std::optional<int> exitCode() const;

    // Asks the program and its process group to end (SIGTERM) and, when they have
    // not ended after `graceMs`, ends them (SIGKILL). Returns once the program has
    // ended (true), or false when nothing was started or it could not be signalled.
    // Does not reap it: wait() afterwards gives the exit code.
    bool terminate(std::int64_t graceMs = 3000);

private:
    friend Process detail::adoptChild(int pid);

    struct State;
    std::unique_ptr<State> state_;
};

// Ends the waits on child programs, for the program's quit: while an object of
// this class lives, every Process wait (wait, waitFor; running on any thread when
// the object is made, or made later) ends its program with its group (SIGTERM, then
// SIGKILL after kQuitGraceMs) and returns at once, the program ended, so that no quit
// waits for a child stuck in whatever it does; and Process::start and startDetached
// start nothing. The first object also ends, in the same way, what the programs that
// ended before left running in their groups (an installer's helper); making it takes
// at most that grace time. A program started by startDetached goes on by itself.
// Objects may overlap; made and destroyed on any thread.
// How long the quit lets a program and its group end before killing them: a quit
// must not wait for a program that ignores the request.
inline constexpr std::int64_t kQuitGraceMs = 200;

class ChildWaitsEnded {
public:
    ChildWaitsEnded();
    ~ChildWaitsEnded();
    ChildWaitsEnded(const ChildWaitsEnded&) = delete;
    ChildWaitsEnded& operator=(const ChildWaitsEnded&) = delete;
};

// Starts the program as Process::start does and lets it run on its own; it is
// reaped in the background when it ends. False when it cannot be started.
bool startDetached(const std::wstring& program, const std::vector<std::wstring>& arguments = {},
                   const std::wstring& workDir = {});

// Ends every process of the current user (this one excepted) whose executable has
// the file name of `exeName` (a folder in it is ignored), ASCII letter case
// ignored. For a program running under Wine the executable is the Windows program
// named first on its command line. Each is asked to end and, when it has not
// after a short grace time, killed. True when at least one was signalled.
bool killProcess(const std::wstring& exeName);

// Ends, in the same way, every process of the current user (this one excepted) that
// runs the program at this absolute path: a native program by its executable, a
// Windows program under Wine by the program named on its command line (Wine's
// Z:\ drive and letter case disregarded). True when at least one was signalled.
bool killProgramCopies(const std::wstring& programPath);

} // namespace helmkit
