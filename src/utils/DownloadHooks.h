#pragma once

#include "db/Emulator.h"
#include "db/Game.h"
#include "utils/DownloadTypes.h"
#include "utils/ZipUtil.h"
#include "utils/web/apifox/Module.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the download manager asks of the rest of the program: the library's
// knowledge of games and emulators, the module registry, archives and the
// temporary folder. The application fills it once when it creates the manager;
// tests put stand-ins in. A hook left empty answers "nothing": no file name, no
// unpacking, no emulator, no missing module, no module, a failed install or
// extraction, no ROM scan.
struct DownloadHooks {
    // Folder of module items and the update installer.
    std::wstring tmpDir;

    // The file name a game downloads to inside its folder.
    std::function<std::wstring(const db::Game& game)> gameFileName;
    // True for platforms whose game downloads are archives to unpack.
    std::function<bool(int platform)> needUnzip;
    // The install folder of a platform's emulator.
    std::function<std::wstring(int platform, const std::string& emulatorName)> emulatorDir;
    // The platform's emulator row into `row` when there is one; true when it is installed.
    std::function<bool(int platform, db::Emulator& row)> emulatorInstalled;
    // Makes or finds the game's folder and records in the game's row, before the
    // files are placed, whether the folder is the program's own or which files it
    // places there, and which of them it deleted again (names relative to the
    // folder; OwnFiles::claimStoredFolder). Without one the folder is only made.
    std::function<bool(int gameId, const std::wstring& folder, const std::vector<std::string>& placed,
                       const std::vector<std::string>& gone)>
        claimGameFolder;
    // Fills the game's ROM list from its folder when the list is empty.
    std::function<void(db::Game& game)> scanRomFiles;

    // Appends the modules the platform's emulator still lacks; true when any.
    std::function<bool(int platform, std::vector<apifox::Module>& out)> missingModules;
    // A copy of the registry's module with that id.
    std::function<std::optional<apifox::Module>(int64_t id)> findModule;
    // Runs the module's installer from `dir`; true when the module is installed
    // afterwards, else false with the cause in `why` (when not null).
    std::function<bool(apifox::Module& module, const std::wstring& dir, ModuleInstallFailure* why)> installModule;
    // Ends the installers running now, so that shutdown need not wait for them.
    std::function<void()> stopInstallers;
    // Unpacks an archive (or the first volume of a split one) into `dir`, asking
    // keepGoing as it goes, as ZipUtil::extract does.
    std::function<ZipUtil::Extraction(const std::wstring& archive, const std::wstring& dir,
                                      const ZipUtil::KeepGoing& keepGoing)>
        extract;

    // Module registry and archives from ModuleUtil and ZipUtil; the library hooks
    // and tmpDir are left for the application to fill.
    static DownloadHooks standard();
};
