/*
 * Finds the user's home and config folders from the environment, with fallbacks, and gives empty
 * strings when no source yields one.
 */
#include "home_folders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace helmkit::detail {

std::string homeFolder()
{
    // An empty $HOME counts as unset.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string configFolder()
{
    // A relative $XDG_CONFIG_HOME is ignored.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/')
        return config;
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

} // namespace helmkit::detail
