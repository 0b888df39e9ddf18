#pragma once

#include <helmkit/own_folder.h>

#include <string>

// What removing a game from the library may do with the game's folder
// (GameUtil::folderRemoval decides; FileRemoval carries it out).
enum class FolderRemoval {
    Delete,       // the game's own folder, made by the program: deleted with the row
    Gone,         // no folder there any more: nothing to delete
    Unreachable,  // the folder cannot be reached (a disk not mounted): nothing deleted
    KeepShared,   // a folder that holds other games: the download folder, or one
                  // that is or holds another row's folder or ROM files
    KeepNotOwn,   // not named as the game's own folder is (a platform folder, the
                  // LocalGame folder, a folder of the user's, another game's folder)
    KeepNotMade,  // the library does not know the program made it
    KeepReplaced, // another folder, or a link, stands where the program made it
};

struct FolderVerdict {
    FolderRemoval removal = FolderRemoval::Gone;
    // The game's folder as the file system resolves it: the folder Delete means (and
    // the one the others keep). Empty when the row names none.
    std::wstring folder;
    // The identity the folder had when the program made it.
    helmkit::FolderIdentity identity;
};
