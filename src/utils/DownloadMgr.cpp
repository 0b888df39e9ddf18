/*
 * Runs download tasks one at a time on a single worker thread and reports them to the interface
 * through signals. Insert, start, pause and remove can be called from any thread: each changes
 * task statuses under mutex, and insert and start also launch the worker when it is not running
 * yet. Every 100 ms the worker resolves pending module checks, picks the first IDLE task that has
 * no checks left and no removal busy in its folders, and runs it. A removed task that is not
 * running is erased at once and its files are handed to FileRemoval; the running task is only
 * marked, and the worker erases it after its run.
 */
#include "utils/DownloadMgr.h"

#include "utils/FileRemoval.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/Minidmp.h>
#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/request_watch.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

const char* taskStatusName(int status)
{
    static const char* const names[] = {"IDLE",     "READY",  "READY_OK", "DOWNLOADING", "PAUSE",
                                        "UNZIPING", "FAILED", "FINISHED", "INSTALLING",  "REMOVED"};
    // The array is indexed directly by the status value, so IDLE must be 0 and the names must keep
    // the enum's order.
    return status >= IDLE && status <= REMOVED ? names[status] : "";
}

namespace {

// a + b, or the largest value when the sum does not fit: sizes from the service may
// be as large as an int64 takes.
int64_t saturatedSum(int64_t a, int64_t b)
{
    int64_t sum = 0;
    // Overflow gives the maximum instead of a wrapped negative total: for example, INT64_MAX - 10
    // plus 20 yields INT64_MAX.
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<int64_t>::max() : sum;
}

} // namespace

int64_t tagDownloadTaskItem::totalSize() const
{
    int64_t sum = 0;
    for (const auto& url : urls)
        sum = saturatedSum(sum, url.total);
    return sum;
}

int DownloadInfo::progress() const
{
    // The percentage is truncated, so 300 downloaded plus 200 cached of 2000 gives 25; an unknown
    // total of 0 reports 0.
    return totalSize > 0 ? static_cast<int>((downloadedSize + cachedSize) * 100 / totalSize) : 0;
}

namespace {

bool isActive(int status)
{
    // A task is active while it is waiting, downloading, unpacking or installing, which covers
    // IDLE, READY, READY_OK, DOWNLOADING, UNZIPING and INSTALLING.
    return status != PAUSE && status != FAILED && status != FINISHED && status != REMOVED;
}

// A target's partial file is the target's path with this added.
constexpr std::wstring_view kPartialSuffix = L".cache";

// The name of an address's target inside the item's folder. The names come from the
// service: each is cut so that its partial file's name fits the file system too.
std::wstring targetName(const tagDownloadTaskItem& item, const std::wstring& url)
{
    const auto slash = url.rfind(L'/');
    // A single-file item writes to its fileName whatever the address. Each volume of a split
    // archive writes to the last path segment of its address, or to the whole address when it has
    // no slash.
    const std::wstring name = !item.multiPart ? item.fileName
                            : slash == std::wstring::npos ? url
                                                          : url.substr(slash + 1);
    return helmkit::fittedName(name, kPartialSuffix.size());
}

std::wstring targetPath(const tagDownloadTaskItem& item, const std::wstring& url)
{
    return item.dir + L"/" + targetName(item, url);
}

// The partial files an item writes: one per address of a split archive, else one.
std::vector<std::wstring> partialFiles(const tagDownloadTaskItem& item)
{
    // A single-file target does not depend on the address, so an empty one is passed.
    if (!item.multiPart)
        return {targetPath(item, {}).append(kPartialSuffix)};
    std::vector<std::wstring> files;
    for (const auto& url : item.urls)
        files.push_back(targetPath(item, url.url).append(kPartialSuffix));
    return files;
}

// True while files in a folder the task writes to are being removed: the task waits,
// so that the removal cannot take what it writes.
bool removalPending(const DownloadTask& task)
{
    return std::any_of(task.items.begin(), task.items.end(),
                       [](const auto& item) { return !item->dir.empty() && FileRemoval::busyWith(item->dir); });
}

// Adds to the job what an unfinished item that is unpacked left in its folder: the
// archive it downloaded and has not unpacked yet (its target, the targets of its
// addresses, and the volumes "<target>.001", ... of a split archive, since a restored
// task knows no addresses) and what an unpacking of it cut off left there. Names
// that are not plain names inside the folder are never the item's.
void addUnpackLeftovers(const tagDownloadTaskItem& item, FileRemoval::Job& job)
{
    // Finished items, items that are neither unpacked nor split, and items without a folder leave
    // nothing to clean up.
    if (item.finished || !(item.unzip || item.multiPart) || item.dir.empty())
        return;
    // The name is fitted the same way targetName fits it, so it matches the file the download
    // actually wrote.
    const std::wstring own = helmkit::fittedName(item.fileName, kPartialSuffix.size());
    std::vector<std::wstring> names{own};
    for (const auto& url : item.urls)
        names.push_back(targetName(item, url.url));
    for (const auto& name : names) {
        if (helmkit::isPlainName(name))
            job.files.push_back(item.dir + L"/" + name);
    }
    // volumesOf lets the removal find "<target>.001" and the later volumes that no known address
    // names.
    if (helmkit::isPlainName(own))
        job.volumesOf.push_back(item.dir + L"/" + own);
    job.leftoversIn.push_back(item.dir);
}

} // namespace

DownloadMgr::DownloadMgr(QObject* parent, DownloadHooks hooks)
    : QObject(parent)
    , hooks(std::move(hooks))
    , requests(std::make_shared<helmkit::RequestGroup>())
{
    // The registration lets DownloadInfo travel in queued signals across threads.
    qRegisterMetaType<DownloadInfo>("DownloadInfo");
}

DownloadMgr::~DownloadMgr()
{
    // The destructor must stop the worker before joining it; otherwise the join would wait for the
    // loop, which only ends on stop.
    beginStop();
    if (worker.joinable())
        worker.join();
}

void DownloadMgr::beginStop()
{
    stop = true;
    requests->cancel();
    if (hooks.stopInstallers)
        hooks.stopInstallers();
}

int DownloadMgr::makeItemId(int type, int id)
{
    switch (type) {
    case EMULATOR:
        // Ids are kept apart by type: emulator platform 5 becomes 1005 and module 5 becomes 10005,
        // while games keep their own id. addDependencyItems subtracts 1000 to get the platform
        // back.
        return id + 1000;
    case MODULE:
        return id + 10000;
    default:
        return id;
    }
}

std::wstring DownloadMgr::getItemFilePath(const std::shared_ptr<tagDownloadTaskItem>& item, const std::wstring& url)
{
    return targetPath(*item, url);
}

bool DownloadMgr::insertTask(std::shared_ptr<DownloadTask> task)
{
    std::lock_guard lock(mutex);
    for (const auto& t : tasks) {
        // A task whose id is already listed is refused, and nothing is signalled.
        if (t->id == task->id) {
            SPDLOG_DEBUG("task id {} existed", task->id);
            return false;
        }
    }
    task->title = task->name;
    if (task->icon.empty())
        task->icon = L":/icon/ic_download.svg";
    // Dependencies are added under the same lock before the task enters tasks, so the worker never
    // picks it up without them.
    addDependencyItems(task);
    tasks.push_back(task);
    SPDLOG_INFO("insert new task. id:{}, name:{}", task->id, task->name);
    const DownloadInfo info = toDownloadInfo(task);
    emit itemAdded(info);
    emit taskStatusChanged(info);
    emitItemsChanged();
    startThreadIfNeed();
    return true;
}

void DownloadMgr::startTask(int taskId)
{
    // IDLE is the status the worker picks up, and the reason is cleared.
    changeTaskStatus(taskId, IDLE, {});
    startThreadIfNeed();
}

void DownloadMgr::pauseTask(int taskId)
{
    changeTaskStatus(taskId, PAUSE, {});
}

void DownloadMgr::removeTask(int taskId)
{
    changeTaskStatus(taskId, REMOVED, {});
}

void DownloadMgr::startTasks(const std::vector<int64_t>& taskIds)
{
    changeTasksStatus(taskIds, IDLE);
    startThreadIfNeed();
}

void DownloadMgr::pauseTasks(const std::vector<int64_t>& taskIds)
{
    changeTasksStatus(taskIds, PAUSE);
}

void DownloadMgr::removeTasks(const std::vector<int64_t>& taskIds)
{
    changeTasksStatus(taskIds, REMOVED);
}

bool DownloadMgr::appendTasks(const std::vector<std::shared_ptr<DownloadTask>>& restored)
{
    std::lock_guard lock(mutex);
    // Restored tasks are appended as they are: there is no duplicate check, no dependency items,
    // no signal and no worker start.
    tasks.insert(tasks.end(), restored.begin(), restored.end());
    return true;
}

std::shared_ptr<tagDownloadTaskItem> DownloadMgr::findItem(int itemId)
{
    std::lock_guard lock(mutex);
    for (const auto& task : tasks) {
        for (const auto& item : task->items) {
            // The first match in list order is returned. An item held by several tasks is the same
            // object, so any of them serves.
            if (item->id == itemId)
                return item;
        }
    }
    return {};
}

bool DownloadMgr::clearItemFinished(int itemId)
{
    std::lock_guard lock(mutex);
    const auto item = findItem(itemId);
    if (item)
        item->finished = false;
    return item != nullptr;
}

std::unordered_map<int64_t, std::shared_ptr<tagDownloadTaskItem>>
DownloadMgr::taskItems(const std::vector<int64_t>& taskIds)
{
    const std::unordered_set<int64_t> wanted(taskIds.begin(), taskIds.end());
    std::unordered_map<int64_t, std::shared_ptr<tagDownloadTaskItem>> items;
    std::lock_guard lock(mutex);
    for (const auto& task : tasks) {
        // Only the first item of each task is returned, the one the task was made for; dependency
        // items follow it.
        if (wanted.count(task->id) && !task->items.empty())
            items.emplace(task->id, task->items.front());
    }
    return items;
}

std::shared_ptr<DownloadTask> DownloadMgr::findTaskByItemId(int itemId)
{
    std::lock_guard lock(mutex);
    std::shared_ptr<DownloadTask> latest;
    for (const auto& task : tasks) {
        // Several tasks may have been made for the same item; the one with the largest id is
        // returned.
        if (!task->items.empty() && task->items.front()->id == itemId && (!latest || task->id > latest->id))
            latest = task;
    }
    return latest;
}

bool DownloadMgr::modulesChecked(int64_t taskId)
{
    std::lock_guard lock(mutex);
    // The result is also true when no task has that id.
    return std::none_of(tasks.begin(), tasks.end(),
                        [taskId](const auto& task) { return task->id == taskId && !task->moduleChecks.empty(); });
}

std::optional<DownloadInfo> DownloadMgr::taskInfo(int64_t taskId)
{
    std::lock_guard lock(mutex);
    for (const auto& task : tasks) {
        if (task->id == taskId)
            return toDownloadInfo(task);
    }
    return std::nullopt;
}

std::unordered_map<int64_t, int> DownloadMgr::taskStatuses()
{
    std::lock_guard lock(mutex);
    std::unordered_map<int64_t, int> statuses;
    statuses.reserve(tasks.size());
    for (const auto& task : tasks)
        statuses.emplace(task->id, task->status);
    return statuses;
}

std::optional<DownloadInfo> DownloadMgr::activeTask()
{
    std::lock_guard lock(mutex);
    // The task the worker is running comes first while it is active; otherwise the first active
    // task in list order is returned.
    const auto running = std::find_if(tasks.begin(), tasks.end(),
                                      [this](const auto& t) { return t->id == currentTaskId && isActive(t->status); });
    if (running != tasks.end())
        return toDownloadInfo(*running);
    const auto waiting = std::find_if(tasks.begin(), tasks.end(), [](const auto& t) { return isActive(t->status); });
    if (waiting != tasks.end())
        return toDownloadInfo(*waiting);
    return std::nullopt;
}

void DownloadMgr::changeTaskStatus(int taskId, int status, const std::wstring& reason)
{
    // Id 0 is ignored, matching the currentTaskId that means the worker runs nothing.
    if (taskId != 0)
        changeTasksStatus({taskId}, status, reason);
}

void DownloadMgr::changeTasksStatus(const std::vector<int64_t>& taskIds, int status, const std::wstring& reason)
{
    const std::unordered_set<int64_t> wanted(taskIds.begin(), taskIds.end());
    std::vector<std::shared_ptr<DownloadTask>> changing;
    {
        std::lock_guard lock(mutex);
        for (const auto& task : tasks) {
            // Tasks already in the wanted status are skipped. REMOVED always goes through, so a
            // task still marked removed but no longer running is erased by this call.
            if (wanted.count(task->id) && (task->status != status || status == REMOVED))
                changing.push_back(task);
        }
    }
    for (const auto& task : changing)
        emitTaskStatusChanged(task, status, reason);
    if (status == REMOVED) {
        // The worker erases the task it runs once its run has ended; the decision
        // and the worker's own check are taken under the same lock.
        std::unordered_set<const DownloadTask*> removed;
        for (const auto& task : changing)
            removed.insert(task.get());
        std::vector<std::shared_ptr<DownloadTask>> erased;
        {
            std::lock_guard lock(mutex);
            std::erase_if(tasks, [&](const auto& t) {
                // The running task is only marked here. The worker erases it and deletes its files
                // after doDownloadTask returns, under the same lock that set currentTaskId.
                const bool erase = t->id != currentTaskId && removed.count(t.get());
                if (erase)
                    erased.push_back(t);
                return erase;
            });
        }
        // What the removed tasks leave goes in one removal, however many they are.
        FileRemoval::Job job;
        {
            std::lock_guard lock(mutex);
            for (const auto& task : erased)
                addCacheOf(*task, job);
        }
        // volumesOf entries are only added together with a leftoversIn entry, so these two tests
        // catch every non-empty job.
        if (!job.files.empty() || !job.leftoversIn.empty())
            FileRemoval::run(std::move(job));
    }
    // itemsChanged is sent even when no task changed, for example when none of the ids is known.
    emitItemsChanged();
}

void DownloadMgr::setTaskStatus(const std::shared_ptr<DownloadTask>& task, int status, const std::wstring& reason)
{
    std::lock_guard lock(mutex);
    // An unchanged status and reason are neither logged nor written, but emitTaskStatusChanged
    // still sends its signal.
    if (task->status == status && task->reason == reason)
        return;
    SPDLOG_DEBUG("status changed. name {},status {}->{}, reason: {}->{}", task->name, taskStatusName(task->status),
                 taskStatusName(status), task->reason, reason);
    task->status = status;
    task->reason = reason;
}

void DownloadMgr::emitTaskStatusChanged(const std::shared_ptr<DownloadTask>& task, int status,
                                        const std::wstring& reason)
{
    setTaskStatus(task, status, reason);
    const DownloadInfo info = toDownloadInfo(task);
    if (status == DOWNLOADING)
        SPDLOG_DEBUG("name {}, progress {}", info.name, info.progress());
    emit taskStatusChanged(info);
}

void DownloadMgr::emitItemsChanged()
{
    size_t active = 0;
    {
        std::lock_guard lock(mutex);
        active = static_cast<size_t>(
            std::count_if(tasks.begin(), tasks.end(), [](const auto& t) { return isActive(t->status); }));
    }
    emit itemsChanged(active);
}

DownloadInfo DownloadMgr::toDownloadInfo(const std::shared_ptr<DownloadTask>& task)
{
    // The snapshot is copied under the lock, so the signal carries consistent values to other
    // threads.
    std::lock_guard lock(mutex);
    DownloadInfo info;
    info.id = task->id;
    info.icon = task->icon;
    // Restored tasks never get a title, because only insertTask sets one; the name stands in for
    // them.
    info.title = task->title.empty() ? task->name : task->title;
    info.name = task->name;
    info.status = task->status;
    info.reason = task->reason;
    info.startTime = task->startTime;
    info.savePath = task->savePath;
    for (const auto& item : task->items) {
        for (const auto& url : item->urls) {
            // The sum runs over every address of every item, dependency items included.
            info.totalSize = saturatedSum(info.totalSize, url.total);
            info.downloadedSize = saturatedSum(info.downloadedSize, url.downloaded);
            info.cachedSize = saturatedSum(info.cachedSize, url.cached);
        }
    }
    if (!task->items.empty()) {
        // Type, database id and file name come from the first item, the one the task was made for.
        info.itemType = task->items.front()->type;
        info.dbId = task->items.front()->dbId;
        info.fileName = task->items.front()->fileName;
    }
    return info;
}

// This must be called with mutex held. An item counts as shared when another task holds the same
// object or an item with the same id. An example is an emulator item held by both a game task and
// the emulator's own task; its files are then left for that other task.
bool DownloadMgr::sharedWithOtherTask(const DownloadTask& task, const std::shared_ptr<tagDownloadTaskItem>& item) const
{
    for (const auto& other : tasks) {
        if (other.get() == &task || other->id == task.id)
            continue;
        for (const auto& otherItem : other->items) {
            if (otherItem == item || otherItem->id == item->id)
                return true;
        }
    }
    return false;
}

void DownloadMgr::delCache(const std::shared_ptr<DownloadTask>& task)
{
    FileRemoval::Job job;
    {
        std::lock_guard lock(mutex);
        // addCacheOf reads tasks, so it runs under the lock; the removal itself runs after the
        // lock is released.
        addCacheOf(*task, job);
    }
    if (!job.files.empty() || !job.leftoversIn.empty())
        FileRemoval::run(std::move(job));
}

void DownloadMgr::addCacheOf(const DownloadTask& task, FileRemoval::Job& job) const
{
    for (const auto& item : task.items) {
        if (sharedWithOtherTask(task, item))
            continue;
        const auto itemFiles = partialFiles(*item);
        job.files.insert(job.files.end(), itemFiles.begin(), itemFiles.end());
        addUnpackLeftovers(*item, job);
    }
}

int64_t DownloadMgr::arrivedSize(const std::shared_ptr<DownloadTask>& task)
{
    std::vector<std::wstring> files;
    {
        // Only the paths are gathered under the lock; the sizes are read from disk after it is
        // released.
        std::lock_guard lock(mutex);
        for (const auto& item : task->items) {
            const auto itemFiles = partialFiles(*item);
            files.insert(files.end(), itemFiles.begin(), itemFiles.end());
            // A file takes its target name only once it came whole.
            if (!item->finished && !item->multiPart)
                files.push_back(targetPath(*item, {}));
        }
    }
    int64_t size = 0;
    for (const auto& file : files)
        size += static_cast<int64_t>(helmkit::fileSize(file));
    return size;
}

void DownloadMgr::startThreadIfNeed()
{
    std::lock_guard lock(mutex);
    // There is only ever one worker. Once started it stays joinable until the destructor joins it,
    // so later calls return here.
    if (worker.joinable())
        return;
    SPDLOG_DEBUG("startThreadIfNeed");
    worker = std::thread(helmkit::withCrashStack([this] { workThread(); }));
}

void DownloadMgr::workThread()
{
    SPDLOG_DEBUG("begin");
    const helmkit::RequestGroup::Scope scope(requests);
    currentTaskId = 0;
    while (!stop) {
        // The worker polls instead of waiting to be woken; with nothing eligible, the loop
        // continues and polls again.
        helmkit::sleepMs(100);
        // Module checks are resolved before the pick, because a task with pending checks is not
        // eligible.
        addModuleItems();
        std::shared_ptr<DownloadTask> task;
        {
            std::lock_guard lock(mutex);
            const auto it = std::find_if(tasks.begin(), tasks.end(), [](const auto& t) {
                // A task waits while FileRemoval is busy with any of its folders, so the removal
                // cannot delete what it is about to write.
                return t->status == IDLE && t->moduleChecks.empty() && !removalPending(*t);
            });
            if (it == tasks.end())
                continue;
            task = *it;
            // From here on, a removal of this task only marks it REMOVED, because
            // changeTasksStatus skips currentTaskId.
            currentTaskId = task->id;
            task->startTime = helmkit::unixTime();
        }
        SPDLOG_DEBUG("download task id {}, name {}", task->id, task->name);
        doDownloadTask(task);

        bool removed = false;
        {
            std::lock_guard lock(mutex);
            // A task removed during its run is still listed and marked REMOVED. It is erased
            // before delCache, so sharedWithOtherTask compares it only with the tasks that remain.
            removed = task->status == REMOVED;
            if (removed)
                std::erase_if(tasks, [&task](const auto& t) { return t->id == task->id; });
            currentTaskId = 0;
        }
        if (removed) {
            SPDLOG_DEBUG("erase task->id:{}", task->id);
            delCache(task);
            // itemRemoved is sent only for tasks erased here; changeTasksStatus sends no such
            // signal for the tasks it erases itself.
            emit itemRemoved(toDownloadInfo(task));
        }
        emitItemsChanged();
    }
}
