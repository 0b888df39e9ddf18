#pragma once

#include "db/Game.h"

#include <cstdint>
#include <map>
#include <string>

class DownloadMgr;

// Whether a game's download has not finished, for the steps that must never take
// such a game for a playable one (the library rescan, the start-up tidy). The
// witness is the game's latest download: its task in the download list of this run
// or its stored row. One that is waiting, running, paused or failed (a failed one
// stays retryable) is unfinished; a finished one leaves nothing unfinished, whatever
// the game's own files are called. Only without a download that still counts (none
// known, or one the user removed) does the game's folder tell, by the names that
// download writes: its file's partial file, the unpacker's temporary files and its list
// of what it places (UnpackStaging) and, on a
// platform whose downloads are unpacked, that file itself or the volumes of it
// split, still waiting for their unpack.
//
// Any thread: the download manager's list is read under its mutex. Storage errors
// of the download list propagate from the constructor.
class UnfinishedDownloads {
public:
    // Reads the stored download list once; manager (null: none) is asked for the
    // tasks of this run, whose status is newer than the stored one.
    explicit UnfinishedDownloads(DownloadMgr* manager);

    // True when the game's latest download is neither finished nor removed.
    bool listed(uint64_t gameId) const;

    // True when the game's folder holds what only its unfinished download leaves;
    // without a manager (which knows the names a game's download writes) the
    // folder is not looked at.
    bool leftInFolder(const db::Game& game) const;

private:
    struct Download {
        int64_t taskId = 0;
        int status = 0;
        std::wstring fileName; // as the stored row names it; empty when unknown
    };
    Download latest(uint64_t gameId) const;

    DownloadMgr* manager_;
    std::map<uint64_t, Download> stored_; // game id -> its latest stored download
};
