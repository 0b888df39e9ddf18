#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace db {

// One library game (table "Game"): a catalogue game (id 1000000 and above) or an
// imported one (1 to 999999).
struct Game {
    uint64_t id = 0;
    std::string icon;
    std::string size;
    std::string name;
    std::string save_menu;              // the game's folder (UTF-8)
    std::vector<std::string> filenames; // ROM file names inside save_menu (UTF-8)
    int emu_type = 0;                   // EmuType
    int type = 0;                       // 1 catalogue game, 2 imported game
    int64_t update_time = 0;            // unix seconds
    bool installed = true;
    int lang = 0;                       // the Lang setting the name was fetched under
    // What the program recorded of save_menu when it placed the game's files there
    // (OwnFiles decides from it what a removal may delete):
    //  1: the program's own mkdir made the folder. folder_device, folder_inode and
    //     folder_born are its identity then (helmkit::FolderIdentity) and folder_token
    //     the token of the mark written into it (helmkit::FolderMark). A row of an
    //     earlier version has no token: its folder is not proven the program's.
    //  0: the folder was there already (or holds files moved in from elsewhere): the
    //     identity is the folder's when the program first placed files in it, 0 when
    //     unknown, and folder_placed names what it placed there, relative to the
    //     folder, a folder it made with a "/" at the end.
    // -1: not known (a row written by an earlier version).
    int folder_made = 0;
    int64_t folder_device = 0;
    int64_t folder_inode = 0;
    int64_t folder_born = 0;
    std::string folder_token;
    std::vector<std::string> folder_placed;
    std::string archiveName;            // not stored: the catalogue's download file name

    bool operator==(const Game&) const = default;
};

} // namespace db
