#include "wine.h"

#include "home_folders.h"

#include "helmkit/registry.h"
#include "helmkit/strings.h"

#include <algorithm>
#include <cstdlib>

namespace helmkit::detail {

std::string wineLauncher()
{
    if (const char* wine = std::getenv("WINE"); wine && *wine)
        return wine;
    return "wine";
}

std::string winePrefix()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.wine";
}

std::string windowsPathForWine(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return path;
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

} // namespace helmkit::detail

namespace helmkit {

std::wstring winePrefix()
{
    return utf8ToWide(detail::winePrefix());
}

} // namespace helmkit
