#pragma once

#include <optional>
#include <string>
#include <vector>

// Where Windows programs run: the Wine launcher and the Wine prefix.
namespace helmkit::detail {

// $WINE when set, else "wine" (searched on PATH when started).
std::string wineLauncher();

// Whether the launcher can be run: $WINE names an executable file, or "wine" is an
// executable file in a folder of PATH.
bool wineLauncherFound();

// $WINEPREFIX when set, else ~/.wine; empty when no home folder is known.
std::string winePrefix();

// What a program started through Wine gets set in its environment. Wine reads its
// command line in the character set of the locale; the arguments handed over are
// UTF-8, so a locale of another set (the C locale, one that is not installed) is
// replaced by C.UTF-8. While a Wine server of the prefix runs, TMPDIR names the
// folder that server was started under, so that the program joins it instead of
// starting a second server of the prefix (see runningWineServer). Otherwise nothing.
std::vector<std::string> wineEnvironment();

// A running Wine server of the prefix. It keeps the registry in memory and writes
// system.reg and user.reg only when it shuts down (a few seconds after the
// prefix's last Windows program ended) and about every 30 seconds: while it runs,
// those files may lack what its programs wrote.
struct WineServer {
    std::string folder; // where it works and listens: ".../server-<device>-<inode>"
    std::string tmpDir; // the temporary folder it was started under
};

// The prefix's running server, found by its working folder
// "<tmp>/<name>/server-<device>-<inode>", named after the prefix folder's device
// and inode. Wine's programs look for it under their own temporary folder: Debian's
// Wine in $TMPDIR (else /tmp) and the name written in the prefix's "wineserver"
// file, upstream Wine in /tmp and ".wine-<uid>". A program whose TMPDIR differs
// from the server's would not find it and would start a second server on the
// files of the first, so the server is looked for among the running processes
// instead, and its <tmp> handed to the programs started through Wine. When two
// run, the one under this process's own temporary folder is taken. Empty when
// none runs.
std::optional<WineServer> runningWineServer();

bool wineServerRuns();

// A path as a Wine program understands it: an absolute Linux path goes through
// the Z: drive that Wine maps to the root folder; any other path stays as it is.
std::string windowsPathForWine(const std::string& path);

} // namespace helmkit::detail
