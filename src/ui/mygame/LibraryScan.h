#pragma once

#include "db/Game.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The library's two long steps of the my-games page, without any widget: the
// rename of catalogue games into the interface language, and the rebuild of the
// library from the game folders on disk. Both run on the GUI thread and wait for
// the service in local event loops; progress(done, total) is called before each game.
class LibraryScan {
    Q_DECLARE_TR_FUNCTIONS(LibraryScan)

public:
    using Progress = std::function<void(int done, int total)>;

    // Installed catalogue games whose name is in another language take the name the
    // service gives now; nothing else of the row changes. A failed request leaves
    // the game as it was.
    static void refreshNames(const Progress& progress);

    // Catalogue folders (RomPath/<platform>/<id of 1000000 and more>) and imported
    // game folders (RomPath/LocalGame/<platform>/<id>), non-empty ones only, as
    // rows with id, type, emu_type and save_menu; catalogue folders first.
    static std::vector<db::Game> findCandidates(const std::wstring& romPath);

    // Ids of games with a download that is neither finished, failed nor removed,
    // in the download manager or in the stored download list.
    static std::set<uint64_t> downloadingGames();

    // Rebuilds the library from the folders: the new set of rows is made first and
    // then replaces the old one in one transaction; rows of games still downloading
    // stay as they are, and a game whose information request fails keeps its old
    // row. Folders of imported games without a row are imported afterwards. False,
    // with an error toast, when the library could not be written (it is then
    // unchanged).
    static bool rescan(const Progress& progress);
};
