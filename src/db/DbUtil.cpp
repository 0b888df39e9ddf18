/*
 * Keeps the one Storage object and a recursive mutex as function-local statics. Every query
 * reaches the storage through storage(), which counts the caller as a waiter, takes the lock and
 * hands back a StorageAccess that holds it until the handle is destroyed. init opens the storage,
 * or reopens it for a new path, installs the unreadable-row handler, checks integrity and syncs
 * the schema; on a damaged-file error it moves the file aside and opens once more. Reads build
 * Query objects in id order, and getInstalledGames splits its read into pages with a pause for
 * waiting threads between them. The templates are explicitly instantiated at the end for the three
 * row types.
 */
#include "db/DbUtil.h"

#include "db/DamagedDatabase.h"

#include <helmkit/strings.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using db::storage::Cmp;
using db::storage::Order;
using db::storage::Query;

// getMaxLocalGameId searches only below this id, so a catalogue game's id never counts as the
// largest local one.
constexpr uint64_t firstCatalogueGameId = 1000000;

// Recursive, so a thread that keeps a named StorageAccess can still call other DbUtil methods,
// which take the lock again, without deadlocking itself.
std::recursive_mutex& dbMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Threads waiting in DbUtil::storage() for the lock.
std::atomic<int>& lockWaiters()
{
    // Atomic because threads change it before they hold the lock and after they leave it.
    static std::atomic<int> waiters{0};
    return waiters;
}

// Between two parts of a long read: the threads waiting for the lock have it first. A
// lock released and at once taken again by the same thread goes to that thread again,
// however long the others have waited. For a few milliseconds at most: a caller that
// still holds the lock keeps them waiting.
void letWaitingThreadsIn()
{
    // With no waiters the loop exits at once; otherwise it spins for at most 5 ms.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
    while (lockWaiters().load() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::yield();
}

// Empty until init succeeds, and reset again when an open fails; storage() throws while it is
// empty.
std::unique_ptr<db::storage::Storage>& storageObject()
{
    static std::unique_ptr<db::storage::Storage> storage;
    return storage;
}

DbUtil::UnreadableRowReporter& unreadableRowReporter()
{
    // An empty function until setUnreadableRowReporter is called; skipUnreadableRow tests it
    // before each call.
    static DbUtil::UnreadableRowReporter reporter;
    return reporter;
}

// Called by the storage under the library lock.
void skipUnreadableRow(const db::storage::UnreadableRow& row)
{
    // Keyed by table and row key, so a row met on every read is logged once per run while the
    // reporter is still told each time. It needs no lock of its own because it is used only under
    // the library lock.
    static std::set<std::pair<std::string, std::string>> logged;
    if (logged.emplace(row.table, row.key).second) {
        SPDLOG_ERROR("row {} of table {} cannot be read and is skipped ({}: {})", row.key, row.table, row.column,
                     row.error);
    }
    if (const auto& reporter = unreadableRowReporter())
        reporter(row);
}

// Replaces out entirely, also with an empty list, and returns whether any row came.
template <class T>
bool assignRows(std::vector<T>& out, std::vector<T> rows)
{
    out = std::move(rows);
    return !out.empty();
}

bool findEmulatorByType(int64_t type, db::Emulator& out)
{
    // The id order makes front() the smallest id when several emulators share a type.
    auto rows = DbUtil::storage()->get_all(
        Query<db::Emulator>().where(&db::Emulator::emu_type, Cmp::Equal, type).orderBy(&db::Emulator::id));
    if (rows.empty())
        return false;
    out = std::move(rows.front());
    return true;
}

} // namespace

std::wstring DbUtil::init(const std::wstring& dbPath)
{
    SPDLOG_INFO("db init");
    // The lock is held across the whole open, including the retry after a move aside.
    std::lock_guard lock(dbMutex());
    auto& storage = storageObject();
    const std::string path = helmkit::wideToUtf8(dbPath);
    auto open = [&] {
        // The object is reused only for the same path, so a repeated init reruns the check and the
        // sync on it. The handler is set only on a new object.
        if (!storage || storage->path() != path) {
            storage.reset();
            storage = std::make_unique<db::storage::Storage>(path);
            storage->setUnreadableRowHandler(&skipUnreadableRow);
        }
        // Schema sync reads only the schema: damage in a table's pages would
        // otherwise surface later, in the middle of the program's start.
        storage->connection().checkIntegrity();
        storage->sync_schema<db::Emulator, db::DownloadTask, db::Game>();
    };
    try {
        open();
        return {};
    } catch (const std::system_error& error) {
        // Dropped before the error is classified, so a failed init leaves no storage behind and
        // storage() throws until a later init succeeds.
        storage.reset();
        if (!db::isDamagedDatabase(error))
            throw;
        const std::wstring aside = db::moveDamagedDatabaseAside(dbPath);
        // An empty result means the rename failed; the original error is rethrown.
        if (aside.empty())
            throw;
        SPDLOG_WARN("the library database {} cannot be read ({}); it was moved to {} and a new one made", path,
                    error.what(), helmkit::wideToUtf8(aside));
        // A failure of this second open is not caught and leaves init as an exception.
        open();
        return aside;
    }
}

void DbUtil::setUnreadableRowReporter(UnreadableRowReporter reporter)
{
    std::lock_guard lock(dbMutex());
    unreadableRowReporter() = std::move(reporter);
}

std::wstring DbUtil::path()
{
    std::lock_guard lock(dbMutex());
    const auto& storage = storageObject();
    return storage ? helmkit::utf8ToWide(storage->path()) : std::wstring();
}

bool DbUtil::isReadOnly()
{
    return storage()->connection().isReadOnly();
}

StorageAccess DbUtil::storage()
{
    // Counted as a waiter before blocking on the lock and uncounted once it is held;
    // letWaitingThreadsIn reads this count.
    ++lockWaiters();
    std::unique_lock lock(dbMutex());
    --lockWaiters();
    auto& storage = storageObject();
    if (!storage)
        throw std::logic_error("the library database is not initialised");
    // The lock moves into the handle, so `storage()->call()` keeps it for that whole expression.
    return StorageAccess(std::move(lock), *storage);
}

bool DbUtil::getEmulatorByType(int type, db::Emulator& out)
{
    if (findEmulatorByType(type, out))
        return true;
    SPDLOG_WARN("not found emulator type {} info.", type);
    return false;
}

bool DbUtil::queryEmulatorByType(int64_t type, db::Emulator& out)
{
    return findEmulatorByType(type, out);
}

bool DbUtil::getInstalledGames(std::vector<db::Game>& out)
{
    // A library of tens of thousands of games takes a fifth of a second to read: a
    // page at a time, so that another thread's access (the window's) waits for a page
    // at most. A page ends at an id read apart from the rows, which a row that cannot
    // be read would not give.
    constexpr int64_t kPageRows = 500;
    // A fresh Query for each use, because `page.where` below adds its condition to the object it
    // is called on.
    const auto installed = [] { return Query<db::Game>().where(&db::Game::installed, Cmp::Equal, true); };
    std::vector<db::Game> games;
    std::optional<uint64_t> last;
    for (bool more = true; more;) {
        // The pause comes only between pages, never before the first.
        if (last)
            letWaitingThreadsIn();
        // Scoped to the loop body, so the lock is released at the end of every page.
        auto store = storage();
        auto page = installed();
        if (last)
            page.where(&db::Game::id, Cmp::Greater, *last);
        // Example with kPageRows 500: 1200 installed games give pages of 500, 500 and 200, and the
        // short last page ends the loop. With exactly 1000, the second page is full, and the third
        // select returns nothing and breaks.
        const auto ids = store->select(&db::Game::id, page.orderBy(&db::Game::id).limit(kPageRows));
        if (ids.empty())
            break;
        // Takes every installed row between the page's first and last id. An unreadable row is
        // skipped here, but the page bounds still come from ids.
        auto rows = store->get_all(installed()
                                       .where(&db::Game::id, Cmp::GreaterEqual, ids.front())
                                       .where(&db::Game::id, Cmp::LessEqual, ids.back())
                                       .orderBy(&db::Game::id));
        games.insert(games.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        more = static_cast<int64_t>(ids.size()) == kPageRows;
        last = ids.back();
    }
    return assignRows(out, std::move(games));
}

std::vector<db::Game> DbUtil::getGameFolders()
{
    const auto byId = Query<db::Game>().orderBy(&db::Game::id);
    // One handle for all three selects, so they see the table under one lock.
    auto store = storage();
    const auto ids = store->select(&db::Game::id, byId);
    const auto folders = store->select(&db::Game::save_menu, byId);
    const auto names = store->selectReadable(&db::Game::filenames, byId);
    // Sized to the shortest of the three lists, so indexing stays in range.
    std::vector<db::Game> games(std::min({ids.size(), folders.size(), names.size()}));
    for (size_t i = 0; i < games.size(); ++i) {
        games[i].id = ids[i];
        games[i].save_menu = folders[i];
        // A file list that cannot be read becomes an empty list.
        games[i].filenames = names[i].value_or(std::vector<std::string>());
    }
    return games;
}

int64_t DbUtil::getMaxDownloadTaskId()
{
    // Descending order with limit 1 yields the largest id, or nothing for an empty table.
    const auto ids = storage()->select(
        &db::DownloadTask::id, Query<db::DownloadTask>().orderBy(&db::DownloadTask::id, Order::Descending).limit(1));
    return ids.empty() ? 0 : ids.front();
}

uint64_t DbUtil::getMaxLocalGameId()
{
    // Example: with ids 5, 12 and 1000003 stored, the result is 12.
    const auto ids = storage()->select(&db::Game::id, Query<db::Game>()
                                                          .where(&db::Game::id, Cmp::Less, firstCatalogueGameId)
                                                          .orderBy(&db::Game::id, Order::Descending)
                                                          .limit(1));
    return ids.empty() ? 0 : ids.front();
}

bool DbUtil::getDownloadTasks(std::vector<db::DownloadTask>& out, int page, int pageSize)
{
    // The offset is computed in 64 bits. Example: page 2 with pageSize 20 skips 40 rows and
    // returns the next 20, newest first.
    return assignRows(out, storage()->get_all(Query<db::DownloadTask>()
                                                  .orderBy(&db::DownloadTask::id, Order::Descending)
                                                  .limit(pageSize)
                                                  .offset(static_cast<int64_t>(page) * pageSize)));
}

std::vector<db::DownloadTask> DbUtil::getDownloadTasksAfter(int64_t afterId, int count)
{
    // Passing the last id of one call as afterId of the next continues the list in id order.
    return storage()->get_all(Query<db::DownloadTask>()
                                  .where(&db::DownloadTask::id, Cmp::Greater, afterId)
                                  .orderBy(&db::DownloadTask::id)
                                  .limit(count));
}

template <class T>
bool DbUtil::getAll(std::vector<T>& out)
{
    // Requires T to have an id member.
    return assignRows(out, storage()->get_all(Query<T>().orderBy(&T::id)));
}

template <class T>
bool DbUtil::getById(const db::storage::IdOf<T>& id, T& out)
{
    // A null pointer means no row; out is then left as it was.
    auto row = storage()->get_pointer<T>(id);
    if (!row)
        return false;
    out = std::move(*row);
    return true;
}

template <class T>
bool DbUtil::contains(const db::storage::IdOf<T>& id)
{
    // Selects only the id column, so a row with unreadable values still counts as present.
    return !storage()->select(&T::id, Query<T>().where(&T::id, Cmp::Equal, id).limit(1)).empty();
}

template <class T>
bool DbUtil::remove(const db::storage::IdOf<T>& id)
{
    // Every std::exception is logged and turned into false.
    try {
        storage()->remove<T>(id);
        return true;
    } catch (const std::exception& e) {
        SPDLOG_ERROR("db remove {} failed: {}", id, e.what());
        return false;
    }
}

template <class T>
bool DbUtil::removeAll()
{
    try {
        storage()->remove_all<T>();
        return true;
    } catch (const std::exception& e) {
        SPDLOG_ERROR("db remove all failed: {}", e.what());
        return false;
    }
}

// The instances the program uses.
template bool DbUtil::getAll<db::Emulator>(std::vector<db::Emulator>&);
// Only these type combinations are compiled here; contains has no DownloadTask instance, so a call
// to it would not link.
template bool DbUtil::getById<db::Emulator>(const db::storage::IdOf<db::Emulator>&, db::Emulator&);
template bool DbUtil::contains<db::Emulator>(const db::storage::IdOf<db::Emulator>&);
template bool DbUtil::remove<db::Emulator>(const db::storage::IdOf<db::Emulator>&);
template bool DbUtil::removeAll<db::Emulator>();
template bool DbUtil::getAll<db::DownloadTask>(std::vector<db::DownloadTask>&);
template bool DbUtil::getById<db::DownloadTask>(const db::storage::IdOf<db::DownloadTask>&, db::DownloadTask&);
template bool DbUtil::remove<db::DownloadTask>(const db::storage::IdOf<db::DownloadTask>&);
template bool DbUtil::removeAll<db::DownloadTask>();
template bool DbUtil::getAll<db::Game>(std::vector<db::Game>&);
template bool DbUtil::getById<db::Game>(const db::storage::IdOf<db::Game>&, db::Game&);
template bool DbUtil::contains<db::Game>(const db::storage::IdOf<db::Game>&);
template bool DbUtil::remove<db::Game>(const db::storage::IdOf<db::Game>&);
template bool DbUtil::removeAll<db::Game>();
