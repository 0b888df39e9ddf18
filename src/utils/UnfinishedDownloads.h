#pragma once

#include "db/Game.h"

#include <cstdint>
#include <map>
#include <utility>

class DownloadMgr;

// Whether a game's download has not finished, for the steps that must never take
// such a game for a playable one (the library rescan, the start-up tidy). Two
// witnesses: the download list, whose latest task of the game is waiting, running,
// paused or failed (a failed one stays retryable), and the game's folder, which
// holds a partial file or, on a platform whose downloads are unpacked, the
// downloaded archive (or a volume of a split one) still waiting for its unpack.
//
// GUI thread: it asks the live download manager. Storage errors of the download
// list propagate from the constructor.
class UnfinishedDownloads {
public:
    // Reads the stored download list once; manager (null: none) is asked for the
    // tasks of this run, whose status is newer than the stored one.
    explicit UnfinishedDownloads(DownloadMgr* manager);

    // True when the game's latest download is neither finished nor removed.
    bool listed(uint64_t gameId) const;

    // True when the game's folder holds what only an unfinished download leaves.
    bool leftInFolder(const db::Game& game) const;

private:
    DownloadMgr* manager_;
    std::map<uint64_t, std::pair<int64_t, int>> latestTask_; // game id -> (task id, status)
};
