/*
 * Sets HOME, the four XDG folders and WINEPREFIX for one test through ScopedEnv objects kept by
 * variable name. Clearing them in TearDown puts each variable back as it was.
 */
#include "support/isolated_home.h"

#include <cstdlib>

namespace testsupport {

ScopedEnv::ScopedEnv(const std::string& name, const std::optional<std::string>& value)
    : name_(name)
{
    // The old value is copied now, since the pointer getenv returns may not outlive the setenv
    // below.
    if (const char* current = std::getenv(name.c_str()))
        old_ = current;
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

void IsolatedHome::SetUp()
{
    const std::pair<const char*, std::filesystem::path> folders[] = {
        {"XDG_DATA_HOME", dataHome()},
        {"XDG_CONFIG_HOME", configHome()},
        {"XDG_CACHE_HOME", cacheHome()},
        {"XDG_RUNTIME_DIR", runtimeDir()},
    };
    env_["HOME"] = std::make_unique<ScopedEnv>("HOME", home().string());
    for (const auto& [name, dir] : folders) {
        std::filesystem::create_directories(dir);
        // Exactly 0700, the mode the XDG rules ask of the runtime folder.
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
        env_[name] = std::make_unique<ScopedEnv>(name, dir.string());
    }
    // Only named: the prefix folder itself is not made here.
    env_["WINEPREFIX"] = std::make_unique<ScopedEnv>("WINEPREFIX", (home() / ".wine").string());
}

void IsolatedHome::TearDown()
{
    env_.clear();
}

} // namespace testsupport
