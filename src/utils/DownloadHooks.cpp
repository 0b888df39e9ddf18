#include "utils/DownloadHooks.h"

#include "utils/ZipUtil.h"
#include "utils/moduleutil.h"

// Connects the download manager's module and archive hooks to the program's module registry and
// unpacker.
DownloadHooks DownloadHooks::standard()
{
    DownloadHooks hooks;
    hooks.missingModules = &ModuleUtil::getMissingModules;
    hooks.findModule = [](int64_t id) -> std::optional<apifox::Module> {
        // The registry is read under its own lock and the module is copied out, so no pointer into
        // the registry outlives the lock.
        std::lock_guard lock(ModuleUtil::mutex);
        if (const apifox::Module* module = ModuleUtil::findModule(id))
            return *module;
        return std::nullopt;
    };
    hooks.installModule = &ModuleUtil::installModule;
    hooks.stopInstallers = &ModuleUtil::stopInstallers;
    hooks.extract = &ZipUtil::extract;
    return hooks;
}
