#include "wine.h"

#include "home_folders.h"

#include "helmkit/registry.h"
#include "helmkit/strings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::vector<std::string> wineEnvironment()
{
    const locale_t named = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    const bool utf8 = named && std::string(nl_langinfo_l(CODESET, named)) == "UTF-8";
    if (named)
        freelocale(named);
    if (utf8)
        return {};
    return {"LC_ALL=C.UTF-8"};
}

// The server works in a folder named "server-<device>-<inode>" after the prefix
// folder (where that folder lies differs between Wine builds), so it is found by
// its working folder.
bool wineServerRuns()
{
    const std::string prefix = winePrefix();
    struct stat info;
    if (prefix.empty() || stat(prefix.c_str(), &info) != 0)
        return false;
    char name[64];
    std::snprintf(name, sizeof name, "/server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    const std::string wanted = name;
    DIR* proc = opendir("/proc");
    if (!proc)
        return false;
    bool runs = false;
    while (const dirent* entry = !runs ? readdir(proc) : nullptr) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char cwd[4096];
        const ssize_t n = readlink((std::string("/proc/") + entry->d_name + "/cwd").c_str(), cwd, sizeof cwd - 1);
        runs = n > static_cast<ssize_t>(wanted.size()) && std::string(cwd + n - wanted.size(), wanted.size()) == wanted;
    }
    closedir(proc);
    return runs;
}

} // namespace helmkit::detail

namespace helmkit {

std::wstring winePrefix()
{
    return utf8ToWide(detail::winePrefix());
}

std::wstring winePrefixPath(const std::wstring& relative)
{
    namespace fs = std::filesystem;
    const std::string prefix = detail::winePrefix();
    if (prefix.empty())
        return {};
    fs::path path(prefix);
    for (const auto& part : fs::path(wideToUtf8(relative))) {
        std::error_code ec;
        fs::path next = path / part;
        if (!fs::exists(next, ec)) {
            const std::string wanted = toLower(part.string());
            for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
                if (toLower(it->path().filename().string()) == wanted) {
                    next = it->path();
                    break;
                }
            }
        }
        path = std::move(next);
    }
    return utf8ToWide(path.string());
}

} // namespace helmkit
