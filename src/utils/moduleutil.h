#pragma once

#include "utils/DownloadTypes.h"
#include "utils/web/apifox/Module.h"

#include <helmkit/registry.h>

#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Install state of a system module, kept in apifox::Module::status.
enum class ModuleStatus : int64_t {
    NotInstalled = 0,
    Installing = 1,
    Installed = 2,
};

// Install checks of system modules made together, answered from one read of the
// Wine prefix's uninstall entries (helmkit::InstalledSoftware), made at the first
// check that needs it. That read waits for Wine while a Windows program keeps the
// prefix's Wine server running, so checks on the GUI thread belong in a pool job.
// One thread at a time; the module registry's lock is never held during the read.
class ModuleCheck {
public:
    // The rules of ModuleUtil::isRegNameInstalled and ModuleUtil::isInstalled.
    bool isRegNameInstalled(const std::string& regName);
    bool isInstalled(const apifox::Module& module);

    // The module lacked for each dependency entry of the platform's emulator, in
    // order (the rules of ModuleUtil::getMissingModules); `firstOnly` stops at the
    // first one. Nothing when there is no emulator.
    std::vector<apifox::Module> missingModules(int type, bool firstOnly = false);

private:
    const helmkit::InstalledSoftware& software();

    std::optional<helmkit::InstalledSoftware> software_;
};

// The registry of system modules (runtime packages the emulators need under
// Windows), the installed tests and the installers.
//
// The registry is shared between the GUI thread, the start-up chain and the
// download worker: every access goes through `mutex`. A pointer from findModule
// is used only while that lock is held; otherwise work on a copy.
class ModuleUtil {
public:
    static QList<apifox::Module> modules;
    static std::recursive_mutex mutex;
    // The ids of the modules installed by this run that no check has found since
    // (lostAfterInstall); under `mutex`.
    static std::set<int64_t> unconfirmedInstalls;

    // Asks the service for its module list and appends it, sorted by name, to
    // the registry. Returns the request's result code (1 = success).
    static int loadModules(std::shared_ptr<std::string> err);

    // The registry entry with that id, or null. Hold `mutex` while using it.
    static apifox::Module* findModule(int64_t id);

    // Appends copies of the modules the platform's emulator still lacks; true
    // when out is not empty afterwards. A dependency that is no module id is
    // skipped with a warning. Each call is a ModuleCheck of its own.
    static bool getMissingModules(int type, std::vector<apifox::Module>& out);
    static bool hasMissingModules(int type);

    static bool isInstalled(const apifox::Module& module);
    // Whether the installed test of that name passes: "DirectX9c x86" looks for
    // the DirectX 9 files, any other name is a pattern of an uninstall entry's
    // DisplayName; an empty name never passes.
    static bool isRegNameInstalled(const std::string& regName);
    // True when every d3dx9_24.dll ... d3dx9_43.dll is in the Wine prefix's
    // drive_c/windows/SysWOW64 (letter case disregarded, as under Windows). False when
    // the program's quit left the look (helmkit/leavable.h).
    static bool isDirectX9Installed();

    // Runs the module's installer (its exe_name inside `installerDir`, where the
    // download manager stored it, with its params as arguments, from that folder)
    // and waits for it; true when the module is installed afterwards, else false
    // with the cause in `why` (when not null). The installer runs in the Wine prefix
    // whose registry the installed test reads (helmkit::Process hands it over).
    // Blocks for up to 15 minutes; the installer is ended when it runs longer. A
    // module that passes its installed test is not installed again. The install
    // state goes to `module` and to the registry entry with its id.
    static bool installModule(apifox::Module& module, const std::wstring& installerDir,
                              ModuleInstallFailure* why = nullptr);

    // Ends the installers running now (their installModule returns false), so
    // that a shutting-down download worker need not wait for them.
    static void stopInstallers();

    // Those of the modules that an install of this run found installed and that no
    // check has found since: Wine did not keep them (a prefix whose registry files
    // it cannot save loses what the installer wrote when its server ends), so
    // installing them again would not help. A module found by a check in between
    // and missing later was removed: not one of these.
    static std::vector<apifox::Module> lostAfterInstall(const std::vector<apifox::Module>& modules);

    // A new download task of the module (GUI thread): the next task id of the
    // application's download manager, holding the module's item (the one already in
    // its list, if any). Empty when there is no download manager.
    static std::shared_ptr<DownloadTask> makeModuleTask(const apifox::Module& module);
};
