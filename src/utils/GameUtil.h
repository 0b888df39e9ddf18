#pragma once

#include "db/Game.h"

#include <QCoreApplication>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// A game's ROM files, its download file name and the import of games the user
// already has. Game folders: a catalogue game lies in RomPath/<EmuType name>/<id>,
// an imported one in RomPath/LocalGame/<EmuType name>/<id padded to 7 digits>.
class GameUtil {
    Q_DECLARE_TR_FUNCTIONS(GameUtil)

public:
    // Shows an error to the user.
    using ErrorToast = std::function<void(const QString& text)>;

    // Where an import puts its files and how it reports a failure.
    struct ImportTarget {
        std::wstring localGamePath; // RomPath/LocalGame
        ErrorToast showError;
    };

    // Imported games take the ids 1 to lastLocalGameId; catalogue games lie above.
    static constexpr uint64_t lastLocalGameId = 999999;

    // The platform's ROM extensions, upper case without the dot; {"ZIP"} for a
    // platform without a list of its own.
    static std::vector<std::wstring> getRomExtensions(int type);

    // The file names (UTF-8, without folder) of the paths that exist and carry a
    // ROM extension of the platform, in the order given.
    static std::vector<std::string> filterRomFiles(const std::vector<std::wstring>& paths, int type);

    // Fills an empty ROM list of a game with an id from the ROM files in its folder.
    // True when the folder held any file at all; false, changing nothing, for a game
    // that already has ROM names or has id 0.
    static bool scanRomFiles(db::Game& game);

    // The full paths of the game's ROM files.
    static std::vector<std::wstring> getRomPaths(const db::Game& game);

    // Whether a game's ROM file can be found now: false when it is gone, and also
    // when the way to it cannot be looked into (a disk or network share that is not
    // mounted, a folder the user may not search: helmkit::presence). A library game
    // is never dropped for files it cannot find: it stays in the library, shown as
    // missing them, and is whole again as soon as they are back; only the user's
    // removal takes it out. Looks at the disk, which can take long on a network
    // share: not on the GUI thread.
    static bool romFileFound(const std::wstring& path);

    // The paths of getRomPaths that romFileFound does not find; empty for a game
    // that names no ROM file.
    static std::vector<std::wstring> missingRomPaths(const db::Game& game);

    // The name the game's download is saved under: the catalogue's archive name for
    // the arcade platforms (whose emulators know a game by it), "<id>.zip" otherwise
    // and whenever that name is no plain file name.
    static std::wstring getGameFileName(const db::Game& game);

    // Places the files as one game of the platform and gives the library row to
    // store, whose ROM list holds the ROM files among them: every file is copied into
    // the game's local folder, except that one already lying under the local-game
    // folder is moved there (a rename on one file system; a link is copied with
    // what it points to, then removed). id 0 takes the next free local-game id.
    // Empty, with an error toast, when no file is a ROM file, when a copy or move
    // fails or when the id would leave the local-game range. Storage errors
    // propagate.
    static std::optional<db::Game> placeImport(const std::vector<std::wstring>& files, int type, uint64_t id,
                                               const ImportTarget& target);

    // placeImport, then the row is stored. False when placeImport gave none (no row
    // is stored then). Storage errors propagate.
    static bool importGame(const std::vector<std::wstring>& files, int type, uint64_t id,
                           const ImportTarget& target);

    // The same into the LocalGame folder of the settings, failures as error toasts
    // on the main window.
    static bool importGame(const std::vector<std::wstring>& files, int type, uint64_t id = 0);
};
