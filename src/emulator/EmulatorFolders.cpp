/*
 * Derives an emulator's folder under the app data folder. It also seeds the per-mode user
 * configuration stores in that folder from the shipped default stores.
 */
#include "utils/EmulatorUtil.h"

#include "emulator/ConfigStores.h"

#include "utils/Config.h"
#include "utils/EmulatorUtil.h"
#include "utils/OvUtil.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <spdlog/spdlog.h>

std::wstring EmulatorUtil::getEmuDir(int type, const std::string& name)
{
    // A name that is not plain yields an empty path instead of a folder; otherwise the result is
    // dataDir/Emulator/<platform name>/<fitted name>.
    if (!helmkit::isPlainName(name)) {
        SPDLOG_WARN("emulator name refused as a folder: {}", name);
        return {};
    }
    return helmkit::joinPath(helmkit::joinPath(helmkit::joinPath(OvUtil::dataDir, L"Emulator"),
                                               EmulatorUtil::getPlatformName(type)),
                             helmkit::fittedName(helmkit::utf8ToWide(name)));
}

void EmulatorUtil::createUserConfigIfNeed(const std::wstring& emuDir)
{
    for (const int mode : {CONTROL_KEYBOARD, CONTROL_GAMEPAD}) {
        const std::wstring user = helmkit::joinPath(emuDir, configstores::userStore(mode));
        // An existing user store is skipped, so a user's own store is never overwritten by the
        // default.
        if (helmkit::exists(user))
            continue;
        SPDLOG_DEBUG("mkdir {}", helmkit::wideToUtf8(user));
        // copyPath's result is ignored; a missing default store leaves the user store absent until
        // the next call.
        helmkit::copyPath(helmkit::joinPath(emuDir, configstores::defaultStore(mode)), user, false);
    }
}
