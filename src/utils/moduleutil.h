#pragma once

#include "utils/DownloadTypes.h"
#include "utils/web/apifox/Module.h"

#include <QList>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Install state of a system module, kept in apifox::Module::status.
enum class ModuleStatus : int64_t {
    NotInstalled = 0,
    Installing = 1,
    Installed = 2,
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

    // Asks the service for its module list and appends it, sorted by name, to
    // the registry. Returns the request's result code (1 = success).
    static int loadModules(std::shared_ptr<std::string> err);

    // The registry entry with that id, or null. Hold `mutex` while using it.
    static apifox::Module* findModule(int64_t id);

    // Appends copies of the modules the platform's emulator still lacks; true
    // when out is not empty afterwards. A dependency that is no module id is
    // skipped with a warning.
    static bool getMissingModules(int type, std::vector<apifox::Module>& out);
    static bool hasMissingModules(int type);

    static bool isInstalled(const apifox::Module& module);
    static bool isRegNameInstalled(const std::string& regName);
    // True when every d3dx9_24.dll ... d3dx9_43.dll is in the Wine prefix's
    // drive_c/windows/SysWOW64 (letter case disregarded, as under Windows).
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

    // A new download task of the module (GUI thread): the next task id of the
    // application's download manager, holding the module's item (the one already in
    // its list, if any). Empty when there is no download manager.
    static std::shared_ptr<DownloadTask> makeModuleTask(const apifox::Module& module);
};
