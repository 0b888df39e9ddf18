#pragma once

#include <string>

// Ends every process of the current user (this one excepted) that runs the
// program at this absolute path: a native program by its executable, a Windows
// program under Wine by the program named on its command line. Each is asked to
// end and killed when it has not after a short grace time. True when any was
// ended.
bool endRunningCopies(const std::wstring& program);
