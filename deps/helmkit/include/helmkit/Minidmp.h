#pragma once

#include <string>
#include <utility>

// The crash handler: when the process dies of SIGSEGV, SIGBUS, SIGILL, SIGFPE or
// SIGABRT it writes a short report (signal, fault address, backtrace) to
// minidumpPath, replacing an earlier one, and lets the crash take its course.
namespace helmkit {

// The file the crash handler writes; empty until the program sets it.
extern std::wstring minidumpPath;

// Installs the handler for the path now in minidumpPath (a later change of
// minidumpPath needs another call). The handler runs on an alternate stack set up
// for the calling thread, so a stack overflow there is caught too; call it on the
// main thread. False when minidumpPath is empty or too
// long or the handler cannot be set.
bool installCrashHandler();

// Gives the calling thread an alternate signal stack of its own (once; released
// when the thread ends), so that a stack overflow on it still writes the report.
// False when none can be set up.
bool prepareThreadForCrashes();

// The job, preparing the thread it runs on first: every thread and thread-pool
// job the program starts goes through this.
template <typename Job>
auto withCrashStack(Job job)
{
    return [job = std::move(job)]() mutable {
        prepareThreadForCrashes();
        return job();
    };
}

} // namespace helmkit
