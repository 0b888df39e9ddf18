#pragma once

#include <string>
#include <vector>

// Where Windows programs run: the Wine launcher and the Wine prefix.
namespace helmkit::detail {

// $WINE when set, else "wine" (searched on PATH when started).
std::string wineLauncher();

// $WINESERVER when set, else "wineserver" (searched on PATH when started).
std::string wineServer();

// $WINEPREFIX when set, else ~/.wine; empty when no home folder is known.
std::string winePrefix();

// What a program started through Wine gets set in its environment. Wine reads its
// command line in the character set of the locale; the arguments handed over are
// UTF-8, so a locale of another set (the C locale, one that is not installed) is
// replaced by C.UTF-8. Otherwise nothing.
std::vector<std::string> wineEnvironment();

// Brings the prefix's hive files up to date. Wine's server keeps registry changes
// in memory and writes system.reg and user.reg when it shuts down, a few seconds
// after the last Windows program of the prefix ended: while a server of the prefix
// runs, this waits for it to end, at most `limitMs` milliseconds. A server that
// Windows programs keep alive past that is not waited for again; the files are
// then read as they are.
void settleWineRegistry(int limitMs);

// A path as a Wine program understands it: an absolute Linux path goes through
// the Z: drive that Wine maps to the root folder; any other path stays as it is.
std::string windowsPathForWine(const std::string& path);

} // namespace helmkit::detail
