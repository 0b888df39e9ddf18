#pragma once

#include <helmkit/own_folder.h>

#include <string>
#include <vector>

// What removing a game from the library may do with the game's folder
// (OwnFiles::judgeGameFolder decides; FileRemoval carries it out).
enum class FolderRemoval {
    Delete,         // the game's own folder, made by the program: deleted with the row
    DeletePlaced,   // a folder the program did not make: only the files it placed
                    // there go; the folder and everything else in it stay
    Gone,           // no folder there any more: nothing to delete
    Unreachable,    // the folder cannot be reached (a disk not mounted, or away with
                    // an empty mount point in its place): nothing deleted
    KeepShared,     // a folder that holds other games: the download folder, or one
                    // that is or holds another row's folder or ROM files
    KeepNotOwn,     // not named as the game's own folder is (a platform folder, the
                    // LocalGame folder, a folder of the user's, another game's folder)
    KeepNotMade,    // a folder the program did not make, and placed no file in
    KeepUnrecorded, // a row of an earlier version, which did not record whether the
                    // program made the folder: nothing deleted
    KeepReplaced,   // another folder, or a link, stands where the program made or
                    // used it
};

struct FolderVerdict {
    FolderRemoval removal = FolderRemoval::Gone;
    // The game's folder as the file system resolves it: the folder Delete means (and
    // the one the others keep). Empty when the row names none.
    std::wstring folder;
    // What the program recorded when it made the folder (Delete), or the folder's
    // identity when it first placed files in it (DeletePlaced).
    helmkit::FolderMark mark;
    // DeletePlaced: what it placed there, relative to the folder; a folder it made
    // ends in "/".
    std::vector<std::string> placed;
};
