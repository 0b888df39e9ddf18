#pragma once

#include "db/Game.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>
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
    // Asked before a rebuild would take `leaving` installed games whose files are
    // still on disk out of the library; true goes on, false keeps the library as it is.
    using ConfirmLeaving = std::function<bool(int leaving)>;

    enum class RescanResult {
        Rebuilt,
        KeptByUser,  // the user kept the games that would have left: nothing changed
        NotWritten,  // the library could not be written: nothing changed
    };

    // Installed catalogue games whose name is in another language take the name the
    // service gives now; nothing else of the row changes. A failed request leaves
    // the game as it was.
    static void refreshNames(const Progress& progress);

    // Catalogue folders (RomPath/<platform>/<id of 1000000 and more>) and imported
    // game folders (RomPath/LocalGame/<platform>/<id>), non-empty ones only, as
    // rows with id, type, emu_type and save_menu; catalogue folders first.
    static std::vector<db::Game> findCandidates(const std::wstring& romPath);

    // Rebuilds the library from the folders of the download folder: the new set of
    // rows is made first and then replaces the old one, together with the rows of
    // the games imported from local folders, in one transaction.
    // - A game whose download has not finished (UnfinishedDownloads: its latest
    //   download waiting, running, paused or failed, or its folder holding a
    //   partial file or an archive not yet unpacked) is never made installed: a
    //   listed download keeps its row as it is, a folder with such leftovers keeps
    //   a known row as not installed.
    // - A known game whose name is current keeps its row; it is installed when it
    //   names ROM files (an empty list is filled from its folder).
    // - Other catalogue games are asked of the service; a failed request keeps the
    //   old row.
    // - Local folders of games the library does not know are imported (their files
    //   moved into the folder of their id).
    // Before any request, when installed games whose ROM files are still on disk
    // would leave the library (their folder is not among the candidates: the
    // download folder moved, say), confirmLeaving is asked with their number.
    // NotWritten comes with an error toast.
    static RescanResult rescan(const Progress& progress, const ConfirmLeaving& confirmLeaving);
};
