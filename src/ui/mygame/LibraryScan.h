#pragma once

#include "db/Game.h"
#include "utils/GameUtil.h"
#include "utils/UnfinishedDownloads.h"

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class DownloadMgr;

// The library's two long steps of the my-games page, without any widget: the
// rename of catalogue games into the interface language, and the rebuild of the
// library from the game folders on disk. progress(done, total) is called before
// each game.
class LibraryScan {
    Q_DECLARE_TR_FUNCTIONS(LibraryScan)

public:
    using Progress = std::function<void(int done, int total)>;
    // Asked before a rebuild would take `leaving` installed games whose files are
    // all on disk, outside the game folders, out of the library; true goes on, false
    // keeps the library as it is.
    using ConfirmLeaving = std::function<bool(int leaving)>;
    // True once a rebuild is to end early (its page went, the program quits).
    using Stopped = std::function<bool()>;

    enum class RescanResult {
        Rebuilt,
        KeptByUser,  // the user kept the games that would have left: nothing changed
        NotWritten,  // the library could not be read or written: nothing changed
        Stopped,     // ended early: nothing changed in the library
    };

    // A rebuild worked out from the library and the folders, before anything is
    // asked or written.
    struct Plan {
        std::vector<db::Game> candidates;  // findCandidates
        std::map<uint64_t, db::Game> old;  // the library as it was
        // Rows that stay as they are: a game whose download is unfinished, or an
        // installed one outside the candidates with ROM files that cannot be found
        // (GameUtil::romFileFound: its folder on a disk that is not mounted, say),
        // which the library keeps, shown as missing them.
        std::map<uint64_t, db::Game> kept;
        // Installed games outside the candidates whose ROM files are all on disk
        // that the rebuild would take out of the library (the download folder
        // moved, say): confirmLeaving is asked when there are any.
        int leaving = 0;
        std::wstring localGamePath;  // RomPath/LocalGame, where imports go
        int lang = 0;                // the interface language, the setting Lang
        UnfinishedDownloads downloads;
    };

    // Installed catalogue games whose name is in another language take the name the
    // service gives now; nothing else of the row changes. A failed request leaves
    // the game as it was. GUI thread: each request waits in a local event loop.
    static void refreshNames(const Progress& progress);

    // Catalogue folders (RomPath/<platform>/<id of 1000000 and more>) and imported
    // game folders (RomPath/LocalGame/<platform>/<id>), non-empty ones only, as
    // rows with id, type, emu_type and save_menu; catalogue folders first.
    static std::vector<db::Game> findCandidates(const std::wstring& romPath);

    // Reads the library and the download list and looks at the folders below
    // romPath; manager (null: none) tells the downloads of this run. Any thread;
    // storage errors propagate as exceptions.
    static Plan plan(const std::wstring& romPath, int lang, DownloadMgr* manager);

    // Rebuilds the library from the plan: the new set of rows is made first and
    // then replaces the old one, together with the rows of the games imported from
    // local folders, in one transaction.
    // - A game whose download has not finished (UnfinishedDownloads: its latest
    //   download waiting, running, paused or failed, or, without one, its folder
    //   holding what that download leaves) is never made installed: a listed
    //   download keeps its row as it is, a folder with such leftovers keeps a known
    //   row as not installed.
    // - A known game whose name is current keeps its row; it is installed when it
    //   names ROM files (an empty list is filled from its folder).
    // - Other catalogue games are asked of the service; a failed request keeps the
    //   old row.
    // - Local folders of games the library does not know are imported (their files
    //   moved into the folder of their id); showError tells of a folder that
    //   cannot be.
    // - An installed game outside the candidates keeps its row as it is when ROM
    //   files of it cannot be found (Plan::kept); one whose files are all found
    //   elsewhere leaves, the user having been asked (Plan::leaving).
    // stopped is asked before each game and before the write: once it holds,
    // nothing more is asked or written (files an import moved already stay in the
    // folder of their id, where the next rebuild finds them).
    // Any thread that can run a Qt event loop: the requests wait in local ones.
    static RescanResult rebuild(Plan plan, const Progress& progress, const Stopped& stopped,
                                const GameUtil::ErrorToast& showError);
};
