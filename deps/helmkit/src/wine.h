#pragma once

#include <string>
#include <vector>

// Where Windows programs run: the Wine launcher and the Wine prefix.
namespace helmkit::detail {

// $WINE when set, else "wine" (searched on PATH when started).
std::string wineLauncher();

// $WINEPREFIX when set, else ~/.wine; empty when no home folder is known.
std::string winePrefix();

// What a program started through Wine gets set in its environment. Wine reads its
// command line in the character set of the locale; the arguments handed over are
// UTF-8, so a locale of another set (the C locale, one that is not installed) is
// replaced by C.UTF-8. Otherwise nothing.
std::vector<std::string> wineEnvironment();

// True while a Wine server of the prefix runs. It keeps the registry in memory and
// writes system.reg and user.reg only when it shuts down (a few seconds after the
// prefix's last Windows program ended) and about every 30 seconds: while it runs,
// those files may lack what its programs wrote.
bool wineServerRuns();

// A path as a Wine program understands it: an absolute Linux path goes through
// the Z: drive that Wine maps to the root folder; any other path stays as it is.
std::string windowsPathForWine(const std::string& path);

} // namespace helmkit::detail
