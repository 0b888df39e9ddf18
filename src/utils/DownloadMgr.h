#pragma once

#include "utils/DownloadHooks.h"
#include "utils/DownloadTypes.h"
#include "utils/FileTransfer.h"

#include "db/DownloadTask.h"
#include "db/Emulator.h"
#include "db/Game.h"
#include "utils/web/apifox/DownloadUrl.h"
#include "utils/web/apifox/Module.h"


#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace helmkit {
class RequestGroup;
}

// The download manager: the list of download tasks, run one after another on one
// worker thread, with every change reported through the signals below.
//
// Threads: the list operations are called on the GUI thread; the worker runs the
// pipeline. One recursive mutex guards the list and the task and item fields both
// threads touch. insertTask emits while holding it, so receivers connected
// directly to itemAdded or taskStatusChanged must not block or start a nested
// event loop; they may call back into the manager. The worker never holds it
// during a request, transfer, unpacking, installation or emission. Every request
// the worker makes (address checks, transfers) belongs to the manager's request
// group, which the destructor cancels.
class DownloadMgr : public QObject {
    Q_OBJECT

public:
    explicit DownloadMgr(QObject* parent = nullptr, DownloadHooks hooks = DownloadHooks::standard());
    // Stops the worker and joins it without waiting for the network: its requests
    // end at once (an address check, a transfer cut short with its partial file
    // kept) and leave the task's status as it was, so that the next run resumes it
    // as it resumes any task cut off by the end; a running unpacking stops too, what
    // it wrote removed and its archive kept.
    ~DownloadMgr() override;
    // The first step of that stop, for the program's end, before anything else ends
    // what the worker waits for: what is cut short from here on is no failure.
    void beginStop();

    // Adds a new task (with the emulator item it lacks) and starts the worker;
    // false when a task with that id is already in the list. The system modules
    // its emulators lack are checked by the worker (see addModuleItems).
    bool insertTask(std::shared_ptr<DownloadTask> task);
    // Resume: IDLE with an empty reason, then the worker is started when needed.
    void startTask(int taskId);
    void pauseTask(int taskId);
    // REMOVED; the task leaves the list at once, or after the worker gave it up. The
    // worker gives up an unpacking at once, and what the task's items wrote goes
    // with it, unpacked files included, unless the library heard of the item first.
    // What an earlier run left goes too (delCache).
    void removeTask(int taskId);
    // Restore: appends the tasks as they are; no signal, no worker start. Always true.
    bool appendTasks(const std::vector<std::shared_ptr<DownloadTask>>& tasks);

    // The first item with that id over all tasks in list order; empty when none.
    std::shared_ptr<tagDownloadTaskItem> findItem(int itemId);
    // Clears the finished flag of the first item with that id, under the mutex, so
    // that a later task downloads the item again; false when no task holds it.
    bool clearItemFinished(int itemId);
    // The first task whose first item has that id; empty when none.
    std::shared_ptr<DownloadTask> findTaskByItemId(int itemId);
    // The display values of the task with that id; empty when the list has none.
    std::optional<DownloadInfo> taskInfo(int64_t taskId);
    // What the program's end would stop: the display values of the task the worker
    // runs, else of the first task waiting for it; empty when no task is active.
    std::optional<DownloadInfo> activeTask();
    // False while the system modules the task's emulators need are still to be
    // checked; true for a task not in the list.
    bool modulesChecked(int64_t taskId);

    void changeTaskStatus(int taskId, int status, const std::wstring& reason);
    // Writes status and reason (with a debug line); no signal.
    void setTaskStatus(const std::shared_ptr<DownloadTask>& task, int status, const std::wstring& reason);
    // setTaskStatus, then taskStatusChanged even when nothing changed; any thread.
    void emitTaskStatusChanged(const std::shared_ptr<DownloadTask>& task, int status, const std::wstring& reason);
    // Counts the active tasks and emits itemsChanged; any thread.
    void emitItemsChanged();
    DownloadInfo toDownloadInfo(const std::shared_ptr<DownloadTask>& task);
    // Hands to the removal thread (FileRemoval) what the task's items that no other
    // task in the list shares left on disk: their partial files, and for an
    // unfinished item that is unpacked the downloaded archive (or the volumes of a
    // split one) and what an unpacking cut off by the program's end left
    // (ZipUtil::removeLeftovers). Returns at once; no task starts writing into those
    // folders until the removal has run.
    void delCache(const std::shared_ptr<DownloadTask>& task);
    // Bytes in the partial files of the task's items (the parts of a split archive
    // count once its addresses are known).
    int64_t partialSize(const std::shared_ptr<DownloadTask>& task);

    // Item and task makers (GUI thread). The emulator and module makers return the
    // item already in the list under the same id; the module maker returns it
    // unfinished, so that the module's installer runs again.
    std::shared_ptr<tagDownloadTaskItem> createGameItem(const db::Game& game);
    std::shared_ptr<tagDownloadTaskItem> createEmuItem(const db::Emulator& emulator);
    std::shared_ptr<tagDownloadTaskItem> createModuleItem(const apifox::Module& module);
    std::shared_ptr<DownloadTask> createEmuTask(const db::Emulator& emulator);
    // The task ModuleUtil::makeModuleTask hands out.
    std::shared_ptr<DownloadTask> createModuleTask(const apifox::Module& module);
    // A task rebuilt from a stored row, with at most one item and no dependencies.
    std::shared_ptr<DownloadTask> createTaskFromRecord(const db::DownloadTask& row);
    // Appends the missing emulator item to a game task, and marks the platforms of
    // the task's emulators for their module check (moduleChecks).
    void addDependencyItems(const std::shared_ptr<DownloadTask>& task);
    // Fills the item's addresses, multi-part flag and md5 from the download answer;
    // true when at least one address is left.
    bool fillItemUrls(const std::shared_ptr<tagDownloadTaskItem>& item, const apifox::DownloadUrl& answer);

    static int makeItemId(int type, int id);
    // dir + "/" + the address's last path segment (multi-part) or fileName, that name
    // cut to what the file system takes with room for the partial file's ".cache"
    // (helmkit::fittedName).
    static std::wstring getItemFilePath(const std::shared_ptr<tagDownloadTaskItem>& item, const std::wstring& url);
    static void removeDuplicateUrls(std::vector<tagDownloadTaskItemUrl>& urls);
    // Splits an http(s) address into "scheme://host:port" and "/path"; false when it cannot.
    static bool splitUrl(const std::string& address, std::string& base, std::string& path);

    int taskIdCounter = 0;                 // the last task id handed out; GUI thread only
    std::atomic<int64_t> currentTaskId{0}; // the task the worker runs, 0 when none

signals:
    void taskStatusChanged(DownloadInfo info);
    void itemAdded(DownloadInfo info);
    void itemRemoved(DownloadInfo info);
    void dbGameFinished(uint64_t dbGameId);
    void itemsChanged(size_t num);

private:
    void startThreadIfNeed();
    void workThread();
    // Worker: appends the missing module items to the tasks marked for the check,
    // with taskStatusChanged for a task that got any. The check reads the Wine prefix's registry, which
    // takes a Wine start while a Windows program runs: it is made here rather than
    // on the GUI thread, and outside the mutex.
    void addModuleItems();
    bool doDownloadTask(const std::shared_ptr<DownloadTask>& task);
    bool checkAddresses(const std::shared_ptr<DownloadTask>& task);
    bool download(const std::shared_ptr<DownloadTask>& task, const std::shared_ptr<tagDownloadTaskItem>& item,
                  tagDownloadTaskItemUrl& url, const std::wstring& savePath);
    // Unpacks and installs an item whose files arrived and has the library updated.
    // A removal of the task or the program's end stops the unpacking; what the item
    // wrote goes with a removed task (unless another task shares the item).
    bool finishItem(const std::shared_ptr<DownloadTask>& task, const std::shared_ptr<tagDownloadTaskItem>& item,
                    const std::vector<std::wstring>& written);
    // Posts the library update of a finished game or emulator item to the GUI thread;
    // false, posting nothing, when the user removed the task meanwhile.
    bool recordFinished(const std::shared_ptr<DownloadTask>& task, const std::shared_ptr<tagDownloadTaskItem>& item);
    // Ends the run of a task removed or stopped while an item was finished; a removed
    // task's item files go. Always false.
    bool dropItem(const std::shared_ptr<DownloadTask>& task, const std::shared_ptr<tagDownloadTaskItem>& item,
                  const std::vector<std::wstring>& written);
    // Moves a running task on to a pipeline status with its signal; false, with
    // nothing written, when the user paused, resumed or removed the task meanwhile.
    bool advance(const std::shared_ptr<DownloadTask>& task, int status);
    // Ends a run: FAILED with the failure text (when one is given) unless the user
    // paused, resumed or removed the task meanwhile, then the final status is
    // signalled once more. Always false.
    bool endRun(const std::shared_ptr<DownloadTask>& task, const std::wstring& failure);
    bool transferProgress(const std::shared_ptr<DownloadTask>& task, tagDownloadTaskItemUrl& url, uint64_t current,
                          uint64_t total);
    // Records the game as installed, with its files in the folder.
    void markGameFinished(int gameId, const std::wstring& folder);
    // Records in the game's row, before the item's files are placed, that the folder
    // is the program's own or which files it places there (OwnFiles); the names
    // relative to the item's folder.
    void claimGameFolder(const tagDownloadTaskItem& item, const std::vector<std::wstring>& placed,
                         const std::vector<std::wstring>& gone);
    bool sharedWithOtherTask(const std::shared_ptr<DownloadTask>& task,
                             const std::shared_ptr<tagDownloadTaskItem>& item) const;

    std::vector<std::shared_ptr<DownloadTask>> tasks;
    std::thread worker;
    std::recursive_mutex mutex;
    std::atomic<bool> stop{false};
    DownloadHooks hooks;
    // The worker's requests; cancelled when the manager stops.
    const std::shared_ptr<helmkit::RequestGroup> requests;
    FileTransfer transfer;
};
