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

    // What removing a game from the library may do with the game's folder.
    enum class FolderRemoval {
        Delete,      // the game's own folder: deleted together with the row
        KeepOutside, // outside the download folder (which has moved since, say)
        KeepShared,  // a folder that holds other games: the download folder, or one
                     // that is or holds another row's folder or ROM files
        KeepNotOwn,  // not named as the game's own folder is (a platform folder, the
                     // LocalGame folder, a folder of the user's, another game's folder)
    };

    struct FolderVerdict {
        FolderRemoval removal = FolderRemoval::KeepOutside;
        // The game's folder as the file system resolves it: the folder Delete means
        // (and the one the others keep). Empty when the row names none or it cannot
        // be resolved.
        std::wstring folder;
    };

    // Decides for game, given the folder and ROM names of every library row
    // (DbUtil::getGameFolders; the game's own row among them or not) and the
    // download folder romPath. Every path is taken as the file system
    // resolves it (helmkit::resolvedPath: links followed, each ".." where it stands),
    // so that the folder judged is the folder deleted. Only the game's own folder is
    // deleted: one named <platform>/<id> (LocalGame/<platform>/<id> for an imported
    // game; the id in decimal, zeros in front allowed), lying below romPath, that
    // neither is nor holds another row's folder or ROM files. The name alone tells
    // whether a folder is the game's own; romPath only bounds where a deletion may
    // happen, so a platform folder stays whichever download folder is set. A game
    // downloadedByTheProgram (a finished download of it is listed) may also lose its
    // own folder below the download folder its files went to, which its save_menu
    // records as <that folder>/<platform>/<id> (written plainly, without "." or
    // ".."): the files the program fetched before the download folder changed.
    static FolderVerdict folderRemoval(const db::Game& game, const std::vector<db::Game>& rows,
                                       const std::wstring& romPath, bool downloadedByTheProgram);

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
