#pragma once

#include "utils/LaunchResult.h"

#include <helmkit/process.h>

#include <string>

// The failures of a launch that several steps share, as results with their reason
// in the window's language (translation context "EmulatorUtil"). Any thread.
namespace launchreason {

// Why process.start(program) failed, from its startError(); the program's path and
// the error go to the log.
LaunchResult startFailed(const helmkit::Process& process, const std::wstring& program);

// A program that ended by itself with a non-zero exit code right after its start:
// it could not run (Wine that cannot load it, a missing library, a bad argument).
LaunchResult endedAtOnce(int exitCode);

// The emulator's record names no executable that may be run (none at all, or one
// outside its install folder).
LaunchResult noExecutable();

} // namespace launchreason
