#pragma once

#include "db/Game.h"
#include "utils/FolderVerdict.h"

#include <helmkit/held_folder.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the program may delete, decided here and nowhere else: only what it can show
// it made, proved from what it recorded when it made it, never from what it finds
// there later.
//
// - The data folder's own folders (setOwnFolders: tmp, cache, the emulators'
//   folder) are made by the program and written by it alone: everything in them is
//   its own.
// - A game's folder is the program's whole only when the program's own mkdir made it
//   (claimFolder): the game's row records the folder's identity then and the token of
//   the mark written into it, and the folder must still have both. In a folder that
//   was there already the program owns only the files it placed there and listed in
//   the row (notePlaced). A row of an earlier version records neither: nothing in
//   its folder is the program's.
// - What an unpacking into one of these folders lists before it places it
//   (UnpackStaging) is the program's too.
//
// Whatever is the program's is reached from the folder that owns it, opened without
// following a link, and below it never through a link or onto another mount
// (helmkit::HeldFolder): FileRemoval carries the deletions out that way. These
// functions look at the file system and read the library, which can take long on a
// network share: not on the GUI thread.
class OwnFiles {
public:
    // The data folder's own folders, set at start.
    static void setOwnFolders(std::vector<std::wstring> folders);

    // ---- As files are placed ----

    // Readies the game's folder (save_menu) for the files the program places in it:
    // makes it when it is missing, which makes it the program's own (folder_made 1,
    // with its identity and the mark's token). A folder already there keeps what the
    // row records of it while it is still the folder recorded; otherwise it is
    // recorded as not made, with its identity now and nothing placed. Changes only the
    // folder_* fields. False when no folder stands there in the end (none could be
    // made, or a link or a file is in its place).
    static bool claimFolder(db::Game& game);

    // Records names (relative to save_menu; a folder the program made ends in "/")
    // that the program places in a folder it did not make, before it places them, and
    // forgets `gone`, which it deleted itself. Nothing to record in its own folder.
    static void notePlaced(db::Game& game, const std::vector<std::string>& placed,
                           const std::vector<std::string>& gone = {});

    // Files that are not the program's were put into the folder it made: from now on
    // it owns only what it places there and lists, and its mark.
    static void shareFolder(db::Game& game);

    // claimFolder, then notePlaced, on the library's row of that game while the row
    // names that folder. Any thread. False when the row is not there, names another
    // folder or cannot be read or written, or claimFolder failed: nothing is recorded
    // then, and the folder counts as not the program's.
    static bool claimStoredFolder(uint64_t gameId, const std::wstring& folder, const std::vector<std::string>& placed,
                                  const std::vector<std::string>& gone = {});

    // What a row records of its folder holds for that folder only: a row that names
    // another folder forgets it, and a row for the same folder takes it over.
    static void forgetFolder(db::Game& game);
    static void takeFolderRecord(const db::Game& from, db::Game& to);

    // ---- Before deleting ----

    // What removing the game from the library may delete of its folder, given the
    // folder and ROM names of every library row (DbUtil::getGameFolders; the game's
    // own row among them or not) and the download folder romPath. Delete only for
    // the program's own folder as above, DeletePlaced for a folder it placed files in;
    // either only when save_menu is written plainly (absolute, no "." or "..") and
    // named as the game's own (<platform>/<id>, LocalGame/<platform>/<id> for an
    // imported game; the id in decimal, zeros in front allowed), and so is the folder
    // the path resolves to (links followed), which neither is nor holds another row's
    // folder or ROM files or romPath. The download folder set now does not bound it:
    // the program's folder goes wherever the download folder was when it was made. A
    // folder that is not there is Unreachable, not Gone, while what stands where it
    // was lies on another device than the one recorded (an empty mount point).
    static FolderVerdict judgeGameFolder(const db::Game& game, const std::vector<db::Game>& rows,
                                         const std::wstring& romPath);

    // A folder that holds files of the program, open, and which of them are.
    struct Place {
        helmkit::HeldFolder folder;
        std::wstring path;
        bool whole = false;               // everything in it
        std::vector<std::string> placed;  // otherwise these (relative to it)
        // Whether the program placed the entry at that relative path.
        bool owns(const std::string& relative) const;
    };

    // The place of the path (a file or a folder, absolute): one of the data folder's
    // own folders that is it or holds it, or the folder of a library game that is it
    // or holds it, as that game's row records it; the rest of the path below the place
    // in *relative (empty for the place itself). Nothing, logged, when no place the
    // program owns holds it, or the place is not the folder recorded; nothing, with
    // *absent set and not logged, when the place is not there at all (so neither is
    // anything in it).
    static std::optional<Place> placeOf(const std::wstring& path, std::string* relative, bool* absent = nullptr);

    // The folder a DeletePlaced verdict names, while it is still the folder recorded.
    static std::optional<Place> placeOf(const FolderVerdict& verdict);
};
