/*
 * Finds the Wine launcher and prefix, turns absolute Linux paths into Z: paths, and builds the
 * environment for programs started through Wine. The prefix's running server is found by scanning
 * /proc for a process whose working folder ends in "/server-<device>-<inode>", built from a stat
 * of the prefix folder. wineEnvironment then passes that server's temporary folder on as TMPDIR.
 * winePrefixPath resolves a relative path inside the prefix, matching each missing part against
 * the folder's entries while ignoring case.
 */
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

bool wineLauncherFound()
{
    const std::string launcher = wineLauncher();
    const auto runnable = [](const std::string& file) {
        struct stat info;
        return stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(file.c_str(), X_OK) == 0;
    };
    // A launcher containing a slash is a path, so it is checked directly rather than searched for
    // on PATH.
    if (launcher.find('/') != std::string::npos)
        return runnable(launcher);
    // Without PATH, posix_spawnp searches the folders of confstr(_CS_PATH).
    const char* path = std::getenv("PATH");
    for (const std::string& folder : split(path ? path : "/bin:/usr/bin", ":")) {
        // An empty entry is the current folder, as posix_spawnp reads it.
        if (runnable((folder.empty() ? std::string(".") : folder) + "/" + launcher))
            return true;
    }
    return false;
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
    // For example, "/home/a/x.reg" becomes "Z:\home\a\x.reg", while a relative "x.reg" was already
    // returned unchanged above.
    std::string windows = "Z:" + path;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    return windows;
}

std::vector<std::string> wineEnvironment()
{
    std::vector<std::string> environment;
    // The empty locale name takes its category from the environment. A locale that cannot be made
    // leaves named null and utf8 false, so C.UTF-8 is forced.
    const locale_t named = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    const bool utf8 = named && std::string(nl_langinfo_l(CODESET, named)) == "UTF-8";
    if (named)
        freelocale(named);
    if (!utf8)
        environment.push_back("LC_ALL=C.UTF-8");
    if (const auto server = runningWineServer())
        environment.push_back("TMPDIR=" + server->tmpDir);
    return environment;
}

namespace {

// The temporary folder Debian's Wine puts its server folders under: $TMPDIR as it
// is set (an empty one names the prefix folder, where Wine works), else /tmp.
std::string ownTmpDir(const std::string& prefix)
{
    const char* tmp = std::getenv("TMPDIR");
    if (!tmp)
        return "/tmp";
    return *tmp ? std::string(tmp) : prefix;
}

// The working folder of the process, empty when it cannot be read (another user's
// process, one that ended) or it was removed.
std::string workingFolder(const char* pid)
{
    char cwd[4096];
    // One byte is kept back and the string is built from n, since readlink writes no terminating
    // NUL.
    const ssize_t n = readlink((std::string("/proc/") + pid + "/cwd").c_str(), cwd, sizeof cwd - 1);
    return n > 0 ? std::string(cwd, static_cast<std::size_t>(n)) : std::string();
}

bool sameFolder(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // With the error_code form, a folder that no longer exists gives false instead of throwing.
    return std::filesystem::equivalent(a, b, ec);
}

} // namespace

std::optional<WineServer> runningWineServer()
{
    const std::string prefix = winePrefix();
    struct stat info;
    if (prefix.empty() || stat(prefix.c_str(), &info) != 0)
        return std::nullopt;
    char name[64];
    // For example, device 0x803 and inode 0x1a2b give "/server-803-1a2b", which is then matched
    // against the end of each process's working folder.
    std::snprintf(name, sizeof name, "/server-%llx-%llx", static_cast<unsigned long long>(info.st_dev),
                  static_cast<unsigned long long>(info.st_ino));
    const std::string wanted = name;
    DIR* proc = opendir("/proc");
    if (!proc)
        return std::nullopt;
    std::vector<WineServer> found;
    while (const dirent* entry = readdir(proc)) {
        // Only /proc entries starting with 1 to 9 are process ids; "self", "sys" and the like are
        // skipped.
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        const std::string cwd = workingFolder(entry->d_name);
        // The folder must be strictly longer than the suffix, so something always precedes
        // "/server-".
        if (cwd.size() <= wanted.size() || cwd.compare(cwd.size() - wanted.size(), wanted.size(), wanted) != 0)
            continue;
        const std::filesystem::path folder(cwd);
        // Two levels up from "<tmp>/<name>/server-..." is "<tmp>".
        WineServer server{cwd, folder.parent_path().parent_path().string()};
        // Several processes can share one server folder; each folder is kept only once.
        if (std::none_of(found.begin(), found.end(), [&](const WineServer& s) { return s.folder == cwd; }))
            found.push_back(std::move(server));
    }
    closedir(proc);
    if (found.empty())
        return std::nullopt;
    const std::string own = ownTmpDir(prefix);
    const auto ownServer = std::find_if(found.begin(), found.end(),
                                        [&own](const WineServer& server) { return sameFolder(server.tmpDir, own); });
    // When no server lies under this process's own temporary folder, the first one in /proc order
    // is taken.
    return ownServer != found.end() ? *ownServer : found.front();
}

bool wineServerRuns()
{
    return runningWineServer().has_value();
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
    // Iterating a path yields its parts. A part that does not exist is looked up ignoring case, so
    // "syswow64" can find "SysWOW64". If nothing matches, the part is kept as written and later
    // parts are joined onto it.
    for (const auto& part : fs::path(wideToUtf8(relative))) {
        std::error_code ec;
        fs::path next = path / part;
        if (!fs::exists(next, ec)) {
            const std::string wanted = toLower(part.string());
            // A folder that cannot be read sets ec, which ends the search at once.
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
