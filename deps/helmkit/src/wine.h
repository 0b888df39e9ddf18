#pragma once

#include <string>

// Where Windows programs run: the Wine launcher and the Wine prefix.
namespace helmkit::detail {

// $WINE when set, else "wine" (searched on PATH when started).
std::string wineLauncher();

// $WINEPREFIX when set, else ~/.wine; empty when no home folder is known.
std::string winePrefix();

// A path as a Wine program understands it: an absolute Linux path goes through
// the Z: drive that Wine maps to the root folder; any other path stays as it is.
std::string windowsPathForWine(const std::string& path);

} // namespace helmkit::detail
