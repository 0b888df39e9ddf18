#pragma once

#include "db/DownloadTask.h"
#include "db/Emulator.h"
#include "db/Game.h"
#include "db/StorageAccess.h"
#include "db/Tables.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The library database: schema, the one storage object and its typed queries.
// Every operation runs under one process-wide lock. Storage errors propagate as
// exceptions (std::system_error from SQLite, the JSON library's error for a list
// that cannot be written), except from remove and removeAll, which report them as
// false. A row with a value that cannot be read (a list column that is no JSON
// list) is left out of every read, logged once in a run and told to the
// unreadable-row reporter; the other rows read as usual.
class DbUtil {
public:
    using UnreadableRowReporter = std::function<void(const db::storage::UnreadableRow&)>;

    // Told of each row a read leaves out, on the reading thread with the library
    // lock held (so it must not wait for another thread that uses the library).
    // Replaces the reporter before; may be set before init.
    static void setUnreadableRowReporter(UnreadableRowReporter reporter);

    // Opens the database file at dbPath (created when absent; its folder must
    // exist), reads every page of it and brings the tables "Emulator",
    // "DownloadTask" and "Game" up to date, keeping every row; a file that can only
    // be read is left as it is, the columns it lacks read as their defaults
    // (db/storage/Storage.h, sync_schema). Must run before any
    // other operation. A file that is not a database, or is damaged anywhere, is
    // moved aside and a new library made in its place: the result is then where the
    // old file went, else empty. Another process holding the file locked is waited
    // for a few seconds. Every other failure throws std::system_error.
    static std::wstring init(const std::wstring& dbPath);

    // The file init opened; empty before init.
    static std::wstring path();

    // True when the file could be opened for reading only (write-protected, or on
    // a read-only file system): every write then throws.
    static bool isReadOnly();

    // The storage, locked for the lifetime of the returned handle. Throws
    // std::logic_error before init.
    static StorageAccess storage();

    // The emulator of that platform with the smallest id; false (with a warning
    // logged by the first) when there is none.
    static bool getEmulatorByType(int type, db::Emulator& out);
    static bool queryEmulatorByType(int64_t type, db::Emulator& out);

    // Games with installed set, in id order; true when there is at least one. Read a
    // few hundred rows under each lock, not the whole library under one: a row
    // changed meanwhile comes as it was before or after the change.
    static bool getInstalledGames(std::vector<db::Game>& out);

    // Every game row with only the columns that name its files read, in id order:
    // id, save_menu and filenames; the other members keep their defaults. A row
    // whose file list cannot be read comes too, with an empty list, so that a
    // decision about files sees every folder the library names.
    static std::vector<db::Game> getGameFolders();

    // Largest download-task id, 0 when there is none.
    static int64_t getMaxDownloadTaskId();

    // Largest imported-game id (below 1000000), 0 when there is none.
    static uint64_t getMaxLocalGameId();

    // One page of the download list, newest first.
    static bool getDownloadTasks(std::vector<db::DownloadTask>& out, int page, int pageSize);
    // Up to count rows of the download list with ids above afterId, in id order: a
    // long list is read a part at a time, the library's lock held for one part only.
    static std::vector<db::DownloadTask> getDownloadTasksAfter(int64_t afterId, int count);

    // Every row of T's table in id order; true when there is at least one.
    template <class T>
    static bool getAll(std::vector<T>& out);

    // The row with that id into out (db::Game::archiveName comes back empty);
    // false with out unchanged when there is none.
    template <class T>
    static bool getById(const db::storage::IdOf<T>& id, T& out);

    // True when a row with that id is stored, also one that cannot be read.
    template <class T>
    static bool contains(const db::storage::IdOf<T>& id);

    // Deletes the row with that id; true also when there was none.
    template <class T>
    static bool remove(const db::storage::IdOf<T>& id);

    template <class T>
    static bool removeAll();
};
