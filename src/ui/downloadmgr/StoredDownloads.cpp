#include "ui/downloadmgr/StoredDownloads.h"

#include "db/DbUtil.h"
#include "utils/DownloadMgr.h"
#include "utils/LibraryNotice.h"

#include <unordered_map>

namespace storeddownloads {

namespace {

// Rows read under one hold of the library's lock.
constexpr int kPartRows = 500;

// Prepares a stored row of an earlier run for its return: removed rows stay
// removed; unfinished ones come back paused; a row whose game or emulator left the
// library is removed. True when the row changed and is to be stored again.
bool prepareRestore(db::DownloadTask& row)
{
    if (row.status == REMOVED)
        return false;
    bool changed = false;
    if (row.status != FAILED && row.status != FINISHED) {
        row.status = PAUSE;
        changed = true;
    }
    // A row that is stored but cannot be read is not gone: a rescan mends it.
    bool gone = false;
    if (row.item_type == GAME)
        gone = !DbUtil::contains<db::Game>(static_cast<uint64_t>(row.tid));
    else if (row.item_type == EMULATOR)
        gone = !DbUtil::contains<db::Emulator>(row.tid);
    if (gone) {
        row.status = REMOVED;
        changed = true;
    }
    return changed;
}

// A task cut off while it downloaded (the program ended, or was ended) recorded the
// progress of its last status change only: its files tell how far it got (a file
// that came whole and was never recorded, the library's disk full, counts whole).
// A task that failed once its files had all come in (unpacking or installing them
// failed) recorded them all, though its retry fetches them again: it keeps what its
// files on disk hold, so that it does not show a full bar beside its failure.
bool recordPartialProgress(db::DownloadTask& row, int64_t partial)
{
    if (partial > row.total_size)
        return false;
    const bool cutOff = row.status == PAUSE && partial > row.downloaded_size;
    const bool failedWhole = row.status == FAILED && row.total_size > 0 && row.downloaded_size >= row.total_size
        && partial < row.downloaded_size;
    if (!cutOff && !failedWhole)
        return false;
    row.downloaded_size = partial;
    return true;
}

// Writes the status and progress of the changed rows back, in one transaction, to
// the rows still stored (one deleted meanwhile stays deleted).
void storeRestored(const std::vector<const db::DownloadTask*>& changed)
{
    if (changed.empty())
        return;
    try {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (const db::DownloadTask* row : changed) {
            storage->update(row->id, &db::DownloadTask::status, row->status);
            storage->update(row->id, &db::DownloadTask::downloaded_size, row->downloaded_size);
        }
        transaction.commit();
    } catch (const std::exception& e) {
        // A library that cannot be written (read-only) still lists its downloads as
        // restored; the next run restores them the same way.
        if (!LibraryNotice::report(e))
            throw;
    }
}

} // namespace

std::optional<Loaded> load(DownloadMgr* restoreInto, const std::atomic<bool>& cancelled)
{
    Loaded loaded;
    int64_t last = 0;
    for (;;) {
        if (cancelled)
            return std::nullopt;
        std::vector<db::DownloadTask> part = DbUtil::getDownloadTasksAfter(last, kPartRows);
        if (part.empty())
            break;
        last = part.back().id;
        if (restoreInto) {
            // A task of this run is in the manager's list before its row is stored: a
            // row read now whose task the list does not hold is one of an earlier run.
            const std::unordered_map<int64_t, int> live = restoreInto->taskStatuses();
            std::vector<const db::DownloadTask*> changed;
            for (db::DownloadTask& row : part) {
                if (cancelled)
                    return std::nullopt;
                if (live.count(row.id))
                    continue;
                bool rowChanged = prepareRestore(row);
                loaded.restored.push_back(restoreInto->createTaskFromRecord(row));
                rowChanged = recordPartialProgress(row, restoreInto->arrivedSize(loaded.restored.back())) || rowChanged;
                if (rowChanged)
                    changed.push_back(&row);
            }
            storeRestored(changed);
        }
        const bool more = static_cast<int>(part.size()) == kPartRows;
        loaded.records.insert(loaded.records.end(), std::make_move_iterator(part.begin()),
                              std::make_move_iterator(part.end()));
        if (!more)
            break;
    }
    return loaded;
}

} // namespace storeddownloads
