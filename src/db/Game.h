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
    // Whether the program made save_menu (its download or import put the game's files
    // there): 1 made, 0 not, -1 not known (a row written by an earlier version). With
    // 1, the folder's identity when it was made (helmkit::FolderIdentity: device,
    // inode, birth time); 0 when unknown. A removal deletes only a folder made by the
    // program that still has its identity.
    int folder_made = 0;
    int64_t folder_device = 0;
    int64_t folder_inode = 0;
    int64_t folder_born = 0;
    std::string archiveName;            // not stored: the catalogue's download file name

    bool operator==(const Game&) const = default;
};

} // namespace db
