// What the worker does with one task: address checks, transfers with resume,
// unpacking, module installation and the library updates of finished items.

#include "utils/DownloadMgr.h"

#include "db/DbUtil.h"
#include "utils/DownloadReason.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/OwnFiles.h"
#include "utils/SpdlogUtil.h"
#include "utils/ZipUtil.h"
#include "utils/web/OvHttp.h"

#include <helmkit/files.h>
#include <helmkit/held_folder.h>
#include <helmkit/input_file.h>
#include <helmkit/md5.h>
#include <helmkit/paths.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>
#include <helmkit/uri.h>

#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// Statuses the pipeline itself sets during a run; any other status met during a
// run was set by the user (pause, resume, remove) and ends the run.
bool isPipelineStatus(int status)
{
    return status == READY || status == READY_OK || status == DOWNLOADING || status == UNZIPING ||
           status == INSTALLING;
}

// Lower-case hex MD5 of a file; empty when it cannot be read (a folder or a FIFO
// in its place included).
std::string fileMd5(const std::wstring& path)
{
    helmkit::InputFile in(path, std::numeric_limits<std::uint64_t>::max());
    helmkit::MD5 md5;
    char block[64 * 1024];
    for (;;) {
        const auto n = in.read(block, sizeof block);
        if (!n) {
            if (in.failure() != helmkit::ReadFailure::Missing)
                SPDLOG_WARN("cannot read {}: {}", helmkit::wideToUtf8(path), in.failureText());
            return {};
        }
        if (*n == 0)
            break;
        md5.update(block, static_cast<int>(*n));
    }
    md5.finalize();
    return md5.hexdigest();
}

bool md5Matches(const std::wstring& path, const std::string& expected)
{
    const std::string digest = fileMd5(path);
    return !digest.empty() && digest == helmkit::toLower(expected);
}

using Cause = DownloadReason::Cause;

// An entry name from the archive as a reason shows it: at most this many
// characters, the rest left out.
constexpr qsizetype kShownEntryChars = 80;

QString shownEntry(const std::string& entry)
{
    const QString name = QString::fromStdString(entry);
    return name.size() <= kShownEntryChars ? name : name.left(kShownEntryChars) + QStringLiteral("…");
}

// The reason of an unpacking into the folder that failed, naming the entry it concerns.
std::wstring unpackFailure(const ZipUtil::Extraction& unpacked, const std::wstring& folder)
{
    const QString entry = shownEntry(unpacked.entry);
    using Failure = ZipUtil::Failure;
    if (unpacked.writeError != 0 || unpacked.failure == Failure::WriteFailed) {
        const int error = unpacked.writeError;
        const std::wstring file = entry.isEmpty() ? folder : helmkit::joinPath(folder, entry.toStdWString());
        return DownloadReason::ofWriteError(error, QString::fromStdWString(file), Cause::UnpackWriteFailed,
                                            {entry, QString::number(error)});
    }
    switch (unpacked.failure) {
    case Failure::NoLibrary:
        return DownloadReason::of(Cause::UnpackNoLibrary);
    case Failure::UnreadableArchive:
        return DownloadReason::of(Cause::UnpackUnreadable);
    case Failure::NoFiles:
        return DownloadReason::of(Cause::UnpackNoFiles);
    case Failure::DamagedEntry:
        return DownloadReason::of(Cause::UnpackDamagedEntry, {entry});
    case Failure::EncryptedEntry:
        return DownloadReason::of(Cause::UnpackEncryptedEntry, {entry});
    case Failure::UnsafeEntry:
        return DownloadReason::of(Cause::UnpackUnsafeEntry, {entry});
    case Failure::UnreadableName:
        return DownloadReason::of(Cause::UnpackUnreadableName);
    case Failure::SameName:
        return DownloadReason::of(Cause::UnpackSameName, {entry});
    case Failure::NameClash:
        return DownloadReason::of(Cause::UnpackNameClash, {entry});
    case Failure::None:
    case Failure::Stopped:
    case Failure::WriteFailed:
        break;
    }
    return DownloadReason::of(Cause::UnpackFailed);
}

// Why the address check found no address to download from, or no size.
std::wstring addressFailure(const AddressFailure& failure)
{
    switch (failure.kind) {
    case AddressFailure::Kind::NoAnswer:
        return DownloadReason::of(Cause::NoAnswer, {QString::number(failure.errorCode)});
    case AddressFailure::Kind::HttpStatus:
        return DownloadReason::ofHttpStatus(failure.status);
    case AddressFailure::Kind::NoSize:
        return DownloadReason::of(Cause::NoSize);
    case AddressFailure::Kind::Invalid:
    case AddressFailure::Kind::None:
        break;
    }
    return DownloadReason::of(Cause::NoAddress);
}

// The path below the item's folder ('/' between components; a folder keeps a "/" at
// the end); empty when it does not lie there.
std::string belowItemFolder(const tagDownloadTaskItem& item, const std::wstring& path)
{
    const std::string text = helmkit::wideToUtf8(path);
    const auto folder = std::filesystem::path(helmkit::wideToUtf8(item.dir)).lexically_normal();
    const auto below = std::filesystem::path(text).lexically_normal().lexically_relative(folder).string();
    if (below.empty() || below == "." || below.rfind("..", 0) == 0)
        return {};
    return text.back() == '/' && below.back() != '/' ? below + "/" : below;
}

// Deletes a file the item wrote, reached from the item's folder without following a
// link (helmkit::HeldFolder).
void removeItemFile(const tagDownloadTaskItem& item, const std::wstring& file)
{
    const std::string below = belowItemFolder(item, file);
    auto folder = helmkit::HeldFolder::open(helmkit::wideToUtf8(item.dir));
    const auto removal = folder && !below.empty() ? folder->removeFile(below) : helmkit::EntryRemoval::Refused;
    if (removal != helmkit::EntryRemoval::Deleted && removal != helmkit::EntryRemoval::NotThere)
        SPDLOG_WARN("{} is kept: not a file below its download's folder, or it cannot be deleted",
                    helmkit::wideToUtf8(file));
}

// True when the unpacking left a file of its own at the path.
bool unpackedInto(const ZipUtil::Extraction& unpacked, const std::wstring& path)
{
    const auto normal = [](const std::wstring& file) {
        return std::filesystem::path(helmkit::wideToUtf8(file)).lexically_normal();
    };
    const std::filesystem::path target = normal(path);
    return std::any_of(unpacked.files.begin(), unpacked.files.end(),
                       [&](const std::wstring& file) { return normal(file) == target; });
}

// The reason of a module that is not installed after its install: which module, and
// what went wrong.
std::wstring installFailure(const apifox::Module& module, ModuleInstallFailure why)
{
    const QString name = QString::fromStdString(module.name);
    switch (why) {
    case ModuleInstallFailure::NotStarted:
        return DownloadReason::of(Cause::InstallerNotStarted, {name});
    case ModuleInstallFailure::Stopped:
        return DownloadReason::of(Cause::InstallerStopped, {name});
    case ModuleInstallFailure::NotFound:
        break;
    }
    return DownloadReason::of(Cause::ModuleNotInstalled, {name, QString::fromStdWString(helmkit::winePrefix())});
}

// The target (the item's folder, "/", a name from the item or its address) lies
// inside the item's folder as a whole path: a name from the service must not climb
// out of it, and an item without a folder has nowhere to write.
bool insideItemFolder(const tagDownloadTaskItem& item, const std::wstring& target)
{
    return target.size() > item.dir.size() + 1
        && helmkit::confinedPath(item.dir, target.substr(item.dir.size() + 1)).has_value();
}

} // namespace

bool DownloadMgr::splitUrl(const std::string& address, std::string& base, std::string& path)
{
    try {
        const helmkit::Uri uri(address);
        if ((uri.scheme() != "http" && uri.scheme() != "https") || uri.host().empty())
            return false;
        const uint32_t port = uri.port() != 0 ? uri.port() : (uri.scheme() == "https" ? 443 : 80);
        base = uri.scheme() + "://" + uri.host() + ":" + std::to_string(port);
        path = "/" + uri.path();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool DownloadMgr::advance(const std::shared_ptr<DownloadTask>& task, int status)
{
    {
        std::lock_guard lock(mutex);
        const bool mayMove = status == READY ? task->status == IDLE : isPipelineStatus(task->status);
        if (!mayMove)
            return false;
        // A transfer titles the row with the file it fetches; the finished row names
        // the task again (its game, emulator or module), not the last file fetched.
        if (status == FINISHED)
            task->title = task->name;
        setTaskStatus(task, status, {});
    }
    emitTaskStatusChanged(task, status, {});
    return true;
}

bool DownloadMgr::endRun(const std::shared_ptr<DownloadTask>& task, const std::wstring& failure)
{
    int status = 0;
    std::wstring reason;
    {
        std::lock_guard lock(mutex);
        if (!failure.empty() && isPipelineStatus(task->status))
            setTaskStatus(task, FAILED, task->reason.empty() ? failure : task->reason);
        status = task->status;
        reason = task->reason;
    }
    if (status == FAILED)
        SPDLOG_WARN("download fail. task id:{}, name:{}, status:{}, reason:{}", task->id, task->name,
                    taskStatusName(status), reason);
    else
        SPDLOG_INFO("download stopped. task id:{}, name:{}, status:{}", task->id, task->name, taskStatusName(status));
    emitTaskStatusChanged(task, status, reason);
    return false;
}

bool DownloadMgr::doDownloadTask(const std::shared_ptr<DownloadTask>& task)
{
    if (!advance(task, READY))
        return endRun(task, {});
    if (!checkAddresses(task))
        return false;
    if (!advance(task, READY_OK) || !advance(task, DOWNLOADING))
        return endRun(task, {});

    for (const auto& item : task->items) {
        std::vector<std::wstring> urls;
        {
            std::lock_guard lock(mutex);
            if (item->finished) {
                SPDLOG_INFO("task item {} finished", item->fileName);
                continue;
            }
            for (const auto& url : item->urls)
                urls.push_back(url.url);
        }
        std::vector<std::wstring> targets;
        for (const auto& url : urls) {
            targets.push_back(getItemFilePath(item, url));
            targets.push_back(targets.back() + L".cache");
        }
        claimGameFolder(*item, targets, {});
        std::vector<std::wstring> written;
        for (size_t i = 0; i < urls.size(); ++i) {
            const std::wstring savePath = getItemFilePath(item, urls[i]);
            {
                std::lock_guard lock(mutex);
                task->savePath = savePath;
                task->title = item->fileName == task->name ? task->name : task->name + L" - " + item->fileName;
            }
            if (!download(task, item, item->urls[i], savePath))
                return false;
            written.push_back(savePath);
        }
        SPDLOG_INFO("download success. filename {}", item->fileName);
        if (!finishItem(task, item, written))
            return false;
        std::lock_guard lock(mutex);
        item->finished = true;
        if (task->status == UNZIPING || task->status == INSTALLING)
            setTaskStatus(task, DOWNLOADING, task->reason);
    }
    if (!advance(task, FINISHED))
        return endRun(task, {});
    return true;
}

bool DownloadMgr::checkAddresses(const std::shared_ptr<DownloadTask>& task)
{
    for (const auto& item : task->items) {
        if (stop)
            return endRun(task, {});
        std::vector<std::string> candidates;
        bool multiPart = false;
        {
            std::lock_guard lock(mutex);
            if (item->finished)
                continue;
            multiPart = item->multiPart;
            for (auto& url : item->urls) {
                url.total = url.downloaded = url.cached = 0;
                if (!url.url.empty())
                    candidates.push_back(helmkit::wideToUtf8(url.url));
            }
        }
        if (candidates.empty() && item->type == MODULE && !(hooks.findModule && hooks.findModule(item->dbId))) {
            SPDLOG_ERROR("download fail. id:{}, name:{}, module {} is not listed", task->id, task->name, item->dbId);
            return endRun(task, DownloadReason::of(Cause::ModuleNotListed, {QString::fromStdWString(task->name)}));
        }
        AddressFailure noAddress{AddressFailure::Kind::Invalid};
        if (!multiPart && !candidates.empty()) {
            // Only the first mirror that answers is used; the list is kept as it is
            // when none does, so that a later run can try them again.
            const std::string effective = OVHttp::getUrlEffective(candidates, &noAddress);
            candidates.clear();
            if (!effective.empty())
                candidates.push_back(effective);
        }
        // The program's end cancels the checks: an address that did not answer then
        // says nothing about the task, which stays as it was for the next run.
        if (stop)
            return endRun(task, {});
        std::sort(candidates.begin(), candidates.end());
        if (candidates.empty()) {
            SPDLOG_ERROR("download fail. id:{}, name:{}, urls is empty", task->id, task->name);
            return endRun(task, addressFailure(noAddress));
        }

        std::vector<tagDownloadTaskItemUrl> sized;
        for (const auto& candidate : candidates) {
            tagDownloadTaskItemUrl url{helmkit::utf8ToWide(candidate)};
            const std::wstring target = getItemFilePath(item, url.url);
            if (!insideItemFolder(*item, target)) {
                SPDLOG_ERROR("download fail. name:{}, target outside the item folder at url:{}", task->name,
                             candidate);
                return endRun(task, DownloadReason::of(Cause::TargetOutsideFolder));
            }
            std::string base;
            std::string path;
            AddressFailure noSize{AddressFailure::Kind::Invalid};
            if (splitUrl(candidate, base, path))
                url.total = OVHttp::getContentLength(base, path, &noSize);
            if (stop)
                return endRun(task, {});
            if (url.total < 0) {
                SPDLOG_ERROR("download fail. name:{}, size out of range at url:{}", task->name, candidate);
                return endRun(task, DownloadReason::of(Cause::SizeOutOfRange));
            }
            if (url.total == 0) {
                SPDLOG_ERROR("download fail. name:{}, invalid url:{}", task->name, candidate);
                return endRun(task, addressFailure(noSize));
            }
            url.cached = static_cast<int64_t>(helmkit::fileSize(target + L".cache"));
            SPDLOG_DEBUG("url {} total size {}", candidate, url.total);
            SPDLOG_DEBUG("url {} cache size {}", candidate, url.cached);
            sized.push_back(url);
        }
        std::lock_guard lock(mutex);
        item->urls = std::move(sized);
    }
    return true;
}

bool DownloadMgr::download(const std::shared_ptr<DownloadTask>& task, const std::shared_ptr<tagDownloadTaskItem>& item,
                           tagDownloadTaskItemUrl& url, const std::wstring& savePath)
{
    SPDLOG_DEBUG("save filepath {}, url {}", savePath, url.url);
    if (int error = 0; !helmkit::createDirectories(item->dir, &error))
        return endRun(task, DownloadReason::of(Cause::FolderNotMade, {QString::number(error), QString::fromStdWString(item->dir)}));
    const bool verify = !item->multiPart && !item->md5.empty();
    if (verify && md5Matches(savePath, item->md5)) {
        SPDLOG_DEBUG("task item {}, md5 ok {}", item->id, item->md5);
        return true;
    }

    const std::wstring cachePath = savePath + L".cache";
    FileTransfer::Request request;
    request.partialPath = cachePath;
    int64_t total = 0;
    {
        std::lock_guard lock(mutex);
        if (url.cached > url.total)
            url.cached = 0;
        request.offset = url.cached;
        total = url.total;
    }
    request.total = total;

    if (request.offset < total) {
        SPDLOG_DEBUG("download. filename {} total size {}", item->fileName, item->totalSize());
        splitUrl(helmkit::wideToUtf8(url.url), request.base, request.path);
        const FileTransfer::Result result = transfer.run(
            request, [&](uint64_t current, uint64_t all) { return transferProgress(task, url, current, all); },
            [&] {
                std::lock_guard lock(mutex);
                url.cached = 0;
            });
        {
            // The progress reports come at most once a second and count bytes as they
            // arrive; what the partial file holds now is what this run wrote.
            const auto written = static_cast<int64_t>(helmkit::fileSize(cachePath));
            std::lock_guard lock(mutex);
            url.downloaded = std::max<int64_t>(written - url.cached, 0);
        }
        switch (result.outcome) {
        case FileTransfer::Outcome::Complete:
            break;
        case FileTransfer::Outcome::Cancelled:
            return endRun(task, {});
        case FileTransfer::Outcome::OpenFailed:
            SPDLOG_ERROR("open error. code:{}, file {}, task->id {}, name:{}", result.writeError, cachePath, task->id,
                         task->name);
            return endRun(task, DownloadReason::of(Cause::OpenFailed, {QString::number(result.writeError),
                                                                       QString::fromStdWString(cachePath)}));
        case FileTransfer::Outcome::WriteFailed:
            SPDLOG_ERROR("write error. code:{}, file {}, task->id {}, name:{}", result.writeError, cachePath, task->id,
                         task->name);
            return endRun(task, DownloadReason::ofWriteError(result.writeError, QString::fromStdWString(cachePath)));
        case FileTransfer::Outcome::BadRange:
            return endRun(task, DownloadReason::of(Cause::SizeMismatch));
        case FileTransfer::Outcome::PastTotal:
            // What the partial file holds is not the announced file: the next run starts over.
            SPDLOG_ERROR("download fail. more than the announced {} bytes, url {}, task->id {}, name:{}", total,
                         url.url, task->id, task->name);
            removeItemFile(*item, cachePath);
            {
                std::lock_guard lock(mutex);
                url.cached = 0;
                url.downloaded = 0;
            }
            return endRun(task, DownloadReason::of(Cause::PastAnnouncedSize, {QString::fromStdString(OvUtil::formatSize(static_cast<uint64_t>(total)))}));
        case FileTransfer::Outcome::HttpStatus:
            SPDLOG_ERROR("request error. http code:{} reason:{}, task->id {}, name:{}, status:{}", result.status,
                         result.text, task->id, task->name, taskStatusName(task->status));
            return endRun(task, DownloadReason::ofHttpStatus(result.status));
        case FileTransfer::Outcome::NetworkError:
            SPDLOG_ERROR("request error. code:{}, reason:{}, task->id {}, name:{}, status:{}", result.errorCode,
                         result.text, task->id, task->name, taskStatusName(task->status));
            return endRun(task, DownloadReason::of(Cause::NoAnswer, {QString::number(result.errorCode)}));
        }
    }

    // Only a complete file takes its target name.
    if (static_cast<int64_t>(helmkit::fileSize(cachePath)) != total)
        return endRun(task, DownloadReason::of(Cause::SizeMismatch));
    if (int error = 0; !helmkit::renamePath(cachePath, savePath, &error))
        return endRun(task, DownloadReason::of(Cause::SaveFailed, {QString::number(error), QString::fromStdWString(savePath)}));
    if (verify && !md5Matches(savePath, item->md5)) {
        SPDLOG_ERROR("task item {}, md5 mismatch, expected {}", item->id, item->md5);
        removeItemFile(*item, savePath);
        return endRun(task, DownloadReason::of(Cause::ChecksumMismatch));
    }
    return true;
}

bool DownloadMgr::transferProgress(const std::shared_ptr<DownloadTask>& task, tagDownloadTaskItemUrl& url,
                                   uint64_t current, uint64_t total)
{
    if (stop)
        return false;
    const int64_t now = helmkit::unixTime();
    std::wstring reason;
    {
        std::lock_guard lock(mutex);
        if (now - task->lastProgressTime < 1 && current != total)
            return true;
        task->lastProgressTime = now;
        url.downloaded = static_cast<int64_t>(current);
        if (task->status != DOWNLOADING)
            return false;
        reason = task->reason;
    }
    emitTaskStatusChanged(task, DOWNLOADING, reason);
    return true;
}

bool DownloadMgr::finishItem(const std::shared_ptr<DownloadTask>& task,
                             const std::shared_ptr<tagDownloadTaskItem>& item,
                             const std::vector<std::wstring>& written)
{
    ZipUtil::Extraction unpacked;
    if (item->multiPart || item->unzip) {
        if (!advance(task, UNZIPING))
            return endRun(task, {});
        const std::wstring first = written.empty() ? std::wstring() : written.front();
        SPDLOG_DEBUG("{} file {}", item->multiPart ? "extract1" : "extract2", first);
        // A removal or the program's end stops the unpacking; pausing has no hold on it.
        const auto keepGoing = [this, &task] {
            std::lock_guard lock(mutex);
            return !stop && task->status != REMOVED;
        };
        if (!first.empty() && hooks.extract)
            unpacked = hooks.extract(first, item->dir, keepGoing);
        if (!unpacked) {
            if (!keepGoing())
                return dropItem(task, item, written);
            SPDLOG_ERROR("id {} {} {} fail.", task->id, item->multiPart ? "unzip1" : "unzip2", first);
            return endRun(task, unpackFailure(unpacked, item->dir));
        }
    }
    {
        // What the item placed is what stays now: the entries unpacked, else the
        // files downloaded; the partial files are gone, and so are the archives
        // once they are unpacked.
        std::vector<std::wstring> placed = unpacked.files;
        for (const auto& folder : unpacked.folders)
            placed.push_back(folder + L"/");
        std::vector<std::wstring> gone;
        for (const auto& file : written) {
            gone.push_back(file + L".cache");
            if (!item->unzip)
                placed.push_back(file);
            else if (!unpackedInto(unpacked, file))
                gone.push_back(file);
        }
        claimGameFolder(*item, placed, gone);
    }
    if (!recordFinished(task, item)) {
        ZipUtil::removeExtracted(unpacked);
        return dropItem(task, item, written);
    }
    if (item->unzip) {
        // An entry named like the archive (or one of its volumes) has taken its place:
        // that file is the entry's now.
        for (const auto& file : written) {
            if (!unpackedInto(unpacked, file))
                removeItemFile(*item, file);
        }
    }

    if (item->type == MODULE) {
        if (!advance(task, INSTALLING))
            return endRun(task, {});
        const int moduleId = item->id - 10000;
        std::optional<apifox::Module> module = hooks.findModule ? hooks.findModule(moduleId) : std::nullopt;
        if (!module) {
            SPDLOG_ERROR("id {} not exist module id {}", task->id, moduleId);
            return endRun(task,
                          DownloadReason::of(Cause::ModuleNotListedToInstall, {QString::fromStdWString(task->name)}));
        }
        ModuleInstallFailure why = ModuleInstallFailure::NotStarted;
        if (!hooks.installModule || !hooks.installModule(*module, item->dir, &why)) {
            // The program's end cut the install short: it did not fail, and the task
            // stays as it was, to install again once resumed.
            if (stop) {
                SPDLOG_INFO("id {} install of module {} stopped by the program's end", task->id, module->name);
                return endRun(task, {});
            }
            SPDLOG_ERROR("id {} install module {} fail", task->id, module->name);
            return endRun(task, installFailure(*module, why));
        }
    }
    return true;
}

bool DownloadMgr::recordFinished(const std::shared_ptr<DownloadTask>& task,
                                 const std::shared_ptr<tagDownloadTaskItem>& item)
{
    // Decided under the lock that a removal takes: the removal either came first, or
    // it comes after the library update is on its way, as a removal of a finished
    // item does.
    std::lock_guard lock(mutex);
    if (task->status == REMOVED)
        return false;
    switch (item->type) {
    case GAME: {
        QPointer<DownloadMgr> self(this);
        const int gameId = item->dbId;
        const std::wstring folder = item->dir;
        Handler::runInMain([self, gameId, folder] {
            if (self)
                self->markGameFinished(gameId, folder);
        });
        break;
    }
    case EMULATOR: {
        const int emulatorId = item->dbId;
        Handler::runInMain([emulatorId] {
            try {
                db::Emulator row;
                if (!DbUtil::getById<db::Emulator>(emulatorId, row))
                    return;
                row.installed = true;
                DbUtil::storage()->replace(row);
            } catch (const std::exception& e) {
                SPDLOG_ERROR("emulator {} cannot be marked installed: {}", emulatorId, e.what());
            }
        });
        break;
    }
    default:
        break;
    }
    return true;
}

bool DownloadMgr::dropItem(const std::shared_ptr<DownloadTask>& task,
                           const std::shared_ptr<tagDownloadTaskItem>& item, const std::vector<std::wstring>& written)
{
    bool removed = false;
    {
        std::lock_guard lock(mutex);
        removed = task->status == REMOVED && !sharedWithOtherTask(task, item);
    }
    if (removed) {
        for (const auto& file : written)
            removeItemFile(*item, file);
    }
    return endRun(task, {});
}

void DownloadMgr::claimGameFolder(const tagDownloadTaskItem& item, const std::vector<std::wstring>& placed,
                                  const std::vector<std::wstring>& gone)
{
    if (item.type != GAME)
        return;
    const auto relative = [&item](const std::vector<std::wstring>& paths) {
        std::vector<std::string> names;
        for (const auto& path : paths) {
            if (std::string below = belowItemFolder(item, path); !below.empty())
                names.push_back(std::move(below));
        }
        return names;
    };
    if (!hooks.claimGameFolder) {
        helmkit::createDirectories(item.dir);
        return;
    }
    if (!hooks.claimGameFolder(item.dbId, item.dir, relative(placed), relative(gone)))
        SPDLOG_WARN("game {}: what the download places in {} is not recorded; a removal keeps it", item.dbId,
                    helmkit::wideToUtf8(item.dir));
}

void DownloadMgr::markGameFinished(int gameId, const std::wstring& folder)
{
    try {
        db::Game game;
        if (!DbUtil::getById<db::Game>(static_cast<uint64_t>(gameId), game))
            return;
        game.update_time = helmkit::unixTime();
        game.installed = true;
        // Where the files are: a later get of the same game may have named another
        // folder (the download folder changed in between), whose record, kept as the
        // files were placed, holds for that folder only.
        if (game.save_menu != helmkit::wideToUtf8(folder))
            OwnFiles::forgetFolder(game);
        game.save_menu = helmkit::wideToUtf8(folder);
        if (hooks.scanRomFiles)
            hooks.scanRomFiles(game);
        DbUtil::storage()->replace(game);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("game {} cannot be stored as downloaded: {}", gameId, e.what());
        return;
    }
    emit dbGameFinished(static_cast<uint64_t>(gameId));
}
