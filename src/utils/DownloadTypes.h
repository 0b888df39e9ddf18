#pragma once

#include <QMetaType>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Status of a download task; the log prints the names of taskStatusName().
enum TaskStatus : int {
    IDLE = 0,        // waiting for the worker
    READY = 1,       // addresses being checked and sized
    READY_OK = 2,    // every address answered with a size
    DOWNLOADING = 3,
    PAUSE = 4,       // stopped by the user, or restored from a stored row
    UNZIPING = 5,
    FAILED = 6,      // the reason holds the cause (DownloadReason)
    FINISHED = 7,
    INSTALLING = 8,  // a system-module installer runs
    REMOVED = 9,     // removed by the user; leaves the list
};

// "IDLE" ... "REMOVED"; empty for a value outside the enum.
const char* taskStatusName(int status);

// Why a system module is not installed after its install (ModuleUtil::installModule).
enum class ModuleInstallFailure {
    NotStarted,  // no installer to start in its folder, or it could not be started
    Stopped,     // it ran past the time limit, or the installers were stopped
    NotFound,    // it ended, but the installed test does not find the module in the Wine prefix
};

enum TaskItemType : int {
    GAME = 1,
    EMULATOR = 2,
    INSTALLER = 3,  // the program's own update installer
    MODULE = 4,
};

// One address of an item.
struct tagDownloadTaskItemUrl {
    std::wstring url;
    int64_t total = 0;       // size of the file at the address, 0 until sized
    int64_t downloaded = 0;  // bytes received by the running request
    int64_t cached = 0;      // bytes in the partial file when the run started
};

// One file (or one split archive) of a task. Shared between tasks and the worker:
// `finished`, `awaitsRecord` and `urls` are read and written under the manager's mutex.
struct tagDownloadTaskItem {
    int id = 0;              // DownloadMgr::makeItemId
    bool multiPart = false;  // the addresses are the parts of one split archive
    std::vector<tagDownloadTaskItemUrl> urls;
    std::wstring dir;        // receives the file and what is unpacked from it
    bool finished = false;
    std::wstring fileName;   // target name inside dir of a single-file item
    bool unzip = false;      // unpack into dir, then delete the download
    std::string md5;         // lower-case hex digest of the complete file; empty when none
    int type = 0;            // TaskItemType
    int dbId = 0;            // id of the object in its own store
    // Its files came whole but the library could not record it: a retry in this run
    // records them without fetching them again while they are still as large.
    bool awaitsRecord = false;

    int64_t totalSize() const;
};

// One task of the download list. Shared between the list, the user interface and
// the worker: status, reason, title, savePath, startTime, lastProgressTime, the
// items list once the task is in the list, and moduleChecks are read and written
// under the manager's mutex.
struct DownloadTask {
    int64_t id = 0;
    std::wstring name;
    std::wstring title;      // its row's text: the name; "<name> - <file>" from a file's fetch until the task finishes
    int status = IDLE;
    std::wstring icon;
    std::vector<std::shared_ptr<tagDownloadTaskItem>> items;  // the first is the task's own object
    std::wstring reason;
    int64_t lastProgressTime = 0;
    int64_t startTime = 0;
    std::wstring savePath;
    std::vector<int> moduleChecks;  // platforms whose emulator's system modules are yet to be checked
};

// The display values of a task, carried by the manager's signals.
struct DownloadInfo {
    int64_t id = 0;
    std::wstring icon;
    std::wstring title;
    std::wstring name;
    int64_t totalSize = 0;
    int64_t downloadedSize = 0;
    int status = IDLE;
    std::wstring reason;
    int64_t startTime = 0;
    int64_t cachedSize = 0;
    std::wstring savePath;
    int itemType = 0;
    int dbId = 0;
    std::wstring fileName;  // of the first item, so that a restored task writes the same file

    // (downloaded + cached) * 100 / total, 0 when the total is unknown.
    int progress() const;
};

Q_DECLARE_METATYPE(DownloadInfo)
