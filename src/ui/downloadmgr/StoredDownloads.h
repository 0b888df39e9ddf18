#pragma once

#include "db/DownloadTask.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class DownloadMgr;
struct DownloadTask;

// The download list as the page reads it, off the GUI thread: every row of the table
// "DownloadTask", a few hundred under each hold of the library's lock, so that the
// window's own reads and writes wait for one part at most. The first time, the rows
// of earlier runs are readied for their return to the download manager.
//
// Any thread. Stops at the next row once `cancelled` is set (the page went, or the
// program ends), so that nothing waits for a long list.
namespace storeddownloads {

struct Loaded {
    std::vector<db::DownloadTask> records;                 // every row, as stored now
    std::vector<std::shared_ptr<DownloadTask>> restored;   // the tasks of earlier runs
};

// Reads the list. With a manager, every row whose task the manager does not hold is
// one of an earlier run, readied as the page restores it: removed rows stay removed;
// unfinished ones come back paused, as far as their partial files got; a row whose
// game or emulator left the library is removed; its task is made
// (DownloadMgr::createTaskFromRecord) for the caller to hand over. A changed row is
// written back (its status and progress only, and only while it is still stored); a
// library that cannot be written is told (LibraryNotice) and the rows come back as
// restored all the same. Empty when cancelled; a read that fails throws the storage
// error.
std::optional<Loaded> load(DownloadMgr* restoreInto, const std::atomic<bool>& cancelled);

} // namespace storeddownloads
