#pragma once

#include <cstdint>
#include <string>

namespace db {

// One row of the download list (table "DownloadTask").
struct DownloadTask {
    int64_t id = 0;
    std::wstring name;
    int64_t downloaded_size = 0; // the cached part included
    int64_t total_size = 0;
    int status = 0;              // TaskStatus
    std::wstring ico;            // icon path or address
    int item_type = 0;           // TaskItemType of the first item
    int tid = 0;                 // id of the first item in its own list
    std::wstring file_name;      // the first item's file name in its folder; empty in
                                 // rows of earlier versions
    std::wstring reason;         // why the task failed, as DownloadReason keeps it (the
                                 // words the user was told in rows of earlier versions);
                                 // empty for other statuses

    bool operator==(const DownloadTask&) const = default;
};

} // namespace db
