#pragma once

#include "db/Emulator.h"
#include "db/Game.h"

#include <string>
#include <vector>

// The library's clean-up at start, in two halves so that the file checks stay off
// the GUI thread: find() reads the rows and looks at the files, on any thread;
// apply() makes the changes, on the GUI thread (where every write of the library
// happens). Between the two a row may change (a download finished, the user
// removed a game): apply() changes only rows that are still as find() saw them.
//
// What it changes: an installed emulator whose program is gone is no longer
// installed; an installed game that names no ROM file is no longer installed; an
// installed game below the download folder whose ROM files are gone is deleted,
// but only while the download folder itself is there and so is every folder on
// the way to the files (helmkit::presence: a platform folder linked to a disk that
// is not mounted keeps its games as they are), and only when no unfinished
// download of it is listed (such a game is kept, not installed, so that its
// download can still be resumed or retried).
class LibraryTidy {
public:
    struct MissingGame {
        db::Game game;
        std::vector<std::wstring> missingPaths;
    };
    struct Plan {
        std::vector<db::Emulator> emulatorsGone;
        std::vector<db::Game> gamesWithoutRoms;
        std::vector<MissingGame> gamesGone;
        bool romPathReachable = true;
    };

    // Reads the library; storage errors propagate as exceptions.
    static Plan find(const std::wstring& romPath);

    // Stores what the plan found (GUI thread: it asks the download manager);
    // storage errors propagate as exceptions.
    static void apply(const Plan& plan);
};
