#pragma once

#include "db/Emulator.h"
#include "db/Game.h"
#include "utils/LaunchResult.h"
#include "utils/EmuType.h"

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

class QWidget;

// Emulators by platform: folder names and unpacking rules, install folders,
// launch parameters, the game launch and the sync of the emulator catalogue.
class EmulatorUtil {
    Q_DECLARE_TR_FUNCTIONS(EmulatorUtil)

public:
    // The name of a platform's folder under the data folder's "Emulator". Platform 0
    // is translated once, in the language active at the first call. A number that is
    // no platform gets its decimal text, so every platform keeps a folder of its own.
    static std::wstring getPlatformName(int type);

    // True for the platforms whose game downloads are archives to unpack.
    static bool needUnzip(int type);

    // <data folder>/Emulator/<platform folder>/<name>, the name cut to what the file
    // system takes (helmkit::fittedName); empty (with a warning) for a name that is
    // no plain folder name.
    static std::wstring getEmuDir(int type, const std::string& name);

    // Makes each missing user store (keyboard, then gamepad) as a copy of its
    // shipped store; a user store that exists is never refreshed.
    static void createUserConfigIfNeed(const std::wstring& emuDir);

    // The arguments of a launch from the record's template: an empty template
    // gives the ROM path; otherwise the template is split like a command line
    // and its first "~" becomes the ROM's base name, else its first "@" the ROM
    // path, else the ROM path is appended to its end (to the last argument when
    // the template does not end in a blank). Whatever the ROM path holds, it
    // never splits into several arguments.
    static std::vector<std::wstring> getLaunchParam(const db::Emulator& emulator, const std::wstring& romPath);

    // True when the platform's emulator row exists and is installed; the row
    // goes to out when given and found.
    static bool isEmuInstalled(int type, db::Emulator* out = nullptr);

    // Starts the game and blocks until it ended. Refused, with a warning toast,
    // while an earlier launch has not finished. A launch that cannot start the
    // game, or whose program ends with an error right after its start, fails with
    // the reason, which an error toast naming the game also shows. Runs on a pool
    // thread.
    static LaunchResult launchGame(const db::Game& game, const std::wstring& romPath);
    static LaunchResult launchEmuGame(const db::Game& game, const std::wstring& romPath);
    static LaunchResult launchPcGame(const std::wstring& exePath);

    // Asks the service for the emulator catalogue; on success stores its rows in
    // one transaction on the calling thread (the start-up chain's, off the GUI
    // thread, which a long catalogue stalled) and returns 1, also when storing
    // failed (reported to the user, the stored rows kept); else the request's code
    // with its text in err.
    static int updateEmulators(std::shared_ptr<std::string> err);

    // True when the row holds the address of its archive. A row without one (its
    // address was dropped when the service changed, and the emulator list has not
    // come from the service since) has nothing to download from: the user is told
    // so in an error toast on parent (null: the main window), and false. GUI thread.
    static bool checkDownloadAddress(const db::Emulator& emulator, QWidget* parent);
};
