#pragma once

#include "db/Emulator.h"
#include "db/Game.h"

#include <vector>

// The library's clean-up at start, in two halves so that the file checks stay off
// the GUI thread: find() reads the rows and looks at the files, on any thread;
// apply() makes the changes, on the GUI thread (where every write of the library
// happens). Between the two a row may change (a download finished, the user
// removed a game): apply() changes only rows that are still as find() saw them.
//
// What it changes: an installed emulator whose program is gone is no longer
// installed; an installed game that names no ROM file is no longer installed. It
// never takes a game out of the library, nor looks at a game's files: a game whose
// files cannot be found (a download folder on a disk that is not mounted, say)
// stays as it is, shown as missing them (GameUtil::romFileFound).
class LibraryTidy {
public:
    struct Plan {
        std::vector<db::Emulator> emulatorsGone;
        std::vector<db::Game> gamesWithoutRoms;
    };

    // Reads the library; storage errors propagate as exceptions.
    static Plan find();

    // Stores what the plan found; storage errors propagate as exceptions.
    static void apply(const Plan& plan);
};
