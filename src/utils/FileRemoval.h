#pragma once

#include "db/Game.h"
#include "utils/FolderVerdict.h"

#include <QObject>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Deletions of what the program put on disk (a game's folder or the files it placed
// in one, a download's partial files, archives and unpacked entries, the contents of
// its own folders), one at a time on a thread of their own, so that the window keeps
// answering while thousands of files go. Every path a job names is deleted only as
// far as OwnFiles finds it the program's, and reached from the folder that owns it
// without following a link; what is not is kept and logged.
//
// Each removal is written to the journal (one file per removal in the journal
// folder) before it is handed over, and its entry goes once it has run. A removal
// cut off by the program's end or a kill is finished at the next start
// (resumeAtStart), judged again by the same rule: the next start takes only what
// the removal was to take. A game's removal whose library row is still there,
// unchanged, never took the row: it is dropped instead. A game's removal finished
// from the journal whose folder cannot be reached (its disk away) waits in the
// journal, and is tried again every minute and at each start until it can.
//
// Any thread may hand removals over; `done` runs on the GUI thread, and only while
// its context object lives. Failures to delete are logged and told in the outcome.
class FileRemoval {
public:
    struct Job {
        // Files deleted where they exist and are the program's (a link itself, never
        // its target).
        std::vector<std::wstring> files;
        // Archives whose volumes (<archive>.001, .002, ...) go too.
        std::vector<std::wstring> volumesOf;
        // Folders whose unpacking leftovers go: the temporary files and what the
        // unpackings listed as placed (ZipUtil::removeLeftovers).
        std::vector<std::wstring> leftoversIn;
        // Folders wholly the program's (its tmp and cache folders, an emulator's)
        // whose every entry goes; the folders themselves stay.
        std::vector<std::wstring> emptied;
        // A game removed from the library (its row as it was): its folder, or the
        // files the program placed there, go as OwnFiles::judgeGameFolder allows,
        // with the download folder romPath.
        std::optional<db::Game> game;
        std::wstring romPath;
    };

    struct Outcome {
        // False when the program's end stopped it, the library could not be read to
        // judge a game's folder, or the folder of a game's removal finished from the
        // journal cannot be reached: it stays in the journal.
        bool finished = true;
        // False when a file or folder that was to go could not be deleted, or was
        // kept as not the program's.
        bool complete = true;
        // For a game: the judgement of its folder; Delete once the folder went,
        // DeletePlaced once the files the program placed there went.
        FolderVerdict verdict;
    };
    using Done = std::function<void(const Outcome&)>;

    // Where the journal lives (made when missing); set before the first removal.
    static void setJournalFolder(const std::wstring& folder);

    // Writes the job to the journal, runs commit on the calling thread (the library
    // change the removal belongs to), and hands the job to the removal thread only
    // when commit answered true; otherwise the journal entry goes and false is
    // returned.
    static bool run(Job job, const std::function<bool()>& commit, QObject* context, Done done);
    static void run(Job job, QObject* context = nullptr, Done done = {});

    // At start: the removals the journal holds run again. The journal is read on the
    // removal thread, each entry only as a regular file of a bounded size that is not
    // waited on: anything else in the journal folder is logged and left as it is.
    static void resumeAtStart();

    // True while a removal that waits or runs deletes in the folder, or in one above
    // or below it, and while the journal has not been read at start: nothing must be
    // written there until it has run.
    static bool busyWith(const std::wstring& folder);

    // Waits until every removal handed over has run (tests, the quit of a tool).
    static void waitUntilIdle();

    // Stops the thread: the running removal stops between two files and stays in the
    // journal. Removals handed over later run when the thread starts again.
    static void shutdown();
};
