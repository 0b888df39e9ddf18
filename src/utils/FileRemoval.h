#pragma once

#include "db/Game.h"
#include "utils/FolderVerdict.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Deletions of what the program put on disk (a game's folder, a download's partial
// files, archives and unpacked entries), one at a time on a thread of their own, so
// that the window keeps answering while thousands of files go.
//
// Each removal is written to the journal (one file per removal in the journal
// folder) before it is handed over, and its entry goes once it has run. A removal
// cut off by the program's end or a kill is finished at the next start
// (resumeAtStart): the next start takes only what the removal was to take. A game's
// removal whose library row is still there, unchanged, never took the row: it is
// dropped instead.
//
// Any thread may hand removals over; `done` runs on the GUI thread, and only while
// its context object lives. Failures to delete are logged and told in the outcome.
class FileRemoval {
public:
    struct Job {
        // Deleted where they exist (a link itself, never its target).
        std::vector<std::wstring> files;
        // Archives whose volumes (<archive>.001, .002, ...) go too.
        std::vector<std::wstring> volumesOf;
        // Folders whose unpacking leftovers go: the temporary files and what the
        // unpackings listed as placed (ZipUtil::removeLeftovers).
        std::vector<std::wstring> leftoversIn;
        // Folders whose every entry goes; the folders themselves stay (an emulator's).
        std::vector<std::wstring> emptied;
        // A game removed from the library (its row as it was): its folder goes where
        // the game-folder judge allows, with the download folder romPath.
        std::optional<db::Game> game;
        std::wstring romPath;
    };

    struct Outcome {
        // False when the program's end stopped it, or the library could not be read
        // to judge a game's folder: the next start finishes it.
        bool finished = true;
        // False when a file or folder that was to go could not be deleted.
        bool complete = true;
        // For a game: the judgement of its folder; Delete once the folder went.
        FolderVerdict verdict;
    };
    using Done = std::function<void(const Outcome&)>;

    // What the removals need from the libraries above (set at start): the judge of a
    // game's folder (GameUtil::folderRemoval over the library's rows; without one no
    // game folder is deleted) and the adoption of a row written by an earlier version
    // (GameUtil::adoptFolder).
    struct Hooks {
        std::function<FolderVerdict(const db::Game& game, const std::wstring& romPath)> judgeGameFolder;
        std::function<bool(db::Game& game)> adoptFolder;
    };
    static void setHooks(Hooks hooks);

    // Where the journal lives (made when missing); set before the first removal.
    static void setJournalFolder(const std::wstring& folder);

    // Writes the job to the journal, runs commit on the calling thread (the library
    // change the removal belongs to), and hands the job to the removal thread only
    // when commit answered true; otherwise the journal entry goes and false is
    // returned.
    static bool run(Job job, const std::function<bool()>& commit, QObject* context, Done done);
    static void run(Job job, QObject* context = nullptr, Done done = {});

    // At start: the rows written by an earlier version learn whether the program
    // made their folders (GameUtil::adoptFolder), then the removals the journal
    // holds run again. On the removal thread.
    static void resumeAtStart();

    // True while a removal that waits or runs deletes in the folder, or in one above
    // or below it: nothing must be written there until it has run.
    static bool busyWith(const std::wstring& folder);

    // Waits until every removal handed over has run (tests, the quit of a tool).
    static void waitUntilIdle();

    // Stops the thread: the running removal stops between two files and stays in the
    // journal. Removals handed over later run when the thread starts again.
    static void shutdown();
};
