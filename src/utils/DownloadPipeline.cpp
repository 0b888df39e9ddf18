// What the worker does with one task: address checks, transfers with resume,
// unpacking, module installation and the library updates of finished items.

#include "utils/DownloadMgr.h"

#include "db/DbUtil.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/ZipUtil.h"
#include "utils/web/OvHttp.h"
#include "utils/web/TransportErrors.h"

#include <helmkit/files.h>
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
#include <fstream>
#include <system_error>

namespace {

// Statuses the pipeline itself sets during a run; any other status met during a
// run was set by the user (pause, resume, remove) and ends the run.
bool isPipelineStatus(int status)
{
    return status == READY || status == READY_OK || status == DOWNLOADING || status == UNZIPING ||
           status == INSTALLING;
}

// Lower-case hex MD5 of a file; empty when it cannot be read.
std::string fileMd5(const std::wstring& path)
{
    std::ifstream in(helmkit::wideToUtf8(path), std::ios::binary);
    if (!in)
        return {};
    helmkit::MD5 md5;
    char block[64 * 1024];
    while (in.read(block, sizeof block) || in.gcount() > 0)
        md5.update(block, static_cast<int>(in.gcount()));
    md5.finalize();
    return md5.hexdigest();
}

bool md5Matches(const std::wstring& path, const std::string& expected)
{
    const std::string digest = fileMd5(path);
    return !digest.empty() && digest == helmkit::toLower(expected);
}

std::wstring wide(const QString& text)
{
    return text.toStdWString();
}

// The cause of a failed write in the user's words, for the causes a user can
// mend; empty for any other.
QString commonWriteCause(int error)
{
    if (error == ENOSPC || error == EDQUOT)
        return DownloadMgr::tr("磁盘空间不足");
    if (error == EFBIG)
        return DownloadMgr::tr("文件超过了系统允许的大小");
    return {};
}

QString systemMessage(int error)
{
    return QString::fromStdString(std::generic_category().message(error));
}

// The reason of a partial file that could not be written.
std::wstring writeFailure(int error)
{
    const QString cause = commonWriteCause(error);
    if (!cause.isEmpty())
        return wide(cause);
    std::wstring reason = wide(DownloadMgr::tr("写入文件失败"));
    if (error != 0)
        reason += L" (" + wide(systemMessage(error)) + L")";
    return reason;
}

// An entry name from the archive as a reason shows it: at most this many
// characters, the rest left out.
constexpr qsizetype kShownEntryChars = 80;

QString shownEntry(const std::string& entry)
{
    const QString name = QString::fromStdString(entry);
    return name.size() <= kShownEntryChars ? name : name.left(kShownEntryChars) + QStringLiteral("…");
}

// The reason of an unpacking that failed, naming the entry it concerns.
std::wstring unpackFailure(const ZipUtil::Extraction& unpacked)
{
    const QString entry = shownEntry(unpacked.entry);
    using Failure = ZipUtil::Failure;
    if (unpacked.writeError != 0 || unpacked.failure == Failure::WriteFailed) {
        const QString cause = commonWriteCause(unpacked.writeError);
        if (!cause.isEmpty())
            return wide(cause);
        return wide(DownloadMgr::tr("解压缩失败：无法写入“%1”（%2）").arg(entry, systemMessage(unpacked.writeError)));
    }
    switch (unpacked.failure) {
    case Failure::NoLibrary:
        return wide(DownloadMgr::tr("解压缩失败：无法加载解压组件 libarchive"));
    case Failure::UnreadableArchive:
        return wide(DownloadMgr::tr("解压缩失败：压缩包已损坏或不完整"));
    case Failure::DamagedEntry:
        return wide(DownloadMgr::tr("解压缩失败：压缩包中的“%1”已损坏").arg(entry));
    case Failure::UnsafeEntry:
        return wide(DownloadMgr::tr("解压缩失败：压缩包中的“%1”不是可以安全解压的普通文件").arg(entry));
    case Failure::UnreadableName:
        return wide(DownloadMgr::tr("解压缩失败：压缩包中有无法识别的文件名"));
    case Failure::NameClash:
        return wide(DownloadMgr::tr("解压缩失败：压缩包中的“%1”名字过长，截短后与另一个文件重名").arg(entry));
    case Failure::None:
    case Failure::Stopped:
    case Failure::WriteFailed:
        break;
    }
    return wide(DownloadMgr::tr("解压缩失败"));
}

// A host's answer with an error status, in the user's words with the status.
std::wstring httpStatusFailure(int status)
{
    if (status == 404 || status == 410)
        return wide(DownloadMgr::tr("服务器上找不到要下载的文件（HTTP %1）").arg(status));
    if (status == 401 || status == 403)
        return wide(DownloadMgr::tr("服务器拒绝了下载（HTTP %1）").arg(status));
    if (status >= 500 && status < 600)
        return wide(DownloadMgr::tr("服务器出错了，请稍后重试（HTTP %1）").arg(status));
    return wide(DownloadMgr::tr("服务器无法提供要下载的文件（HTTP %1）").arg(status));
}

// Why the address check found no address to download from, or no size.
std::wstring addressFailure(const AddressFailure& failure)
{
    switch (failure.kind) {
    case AddressFailure::Kind::NoAnswer:
        return wide(transportErrorMessage(static_cast<httplib::Error>(failure.errorCode)));
    case AddressFailure::Kind::HttpStatus:
        return httpStatusFailure(failure.status);
    case AddressFailure::Kind::NoSize:
        return wide(DownloadMgr::tr("服务器没有告知要下载的文件的大小，无法下载"));
    case AddressFailure::Kind::Invalid:
    case AddressFailure::Kind::None:
        break;
    }
    return wide(DownloadMgr::tr("下载地址无效"));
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
        return wide(DownloadMgr::tr("安装组件失败(2)：无法启动【%1】的安装程序").arg(name));
    case ModuleInstallFailure::Stopped:
        return wide(DownloadMgr::tr("安装组件失败(2)：【%1】的安装程序未结束就被停止").arg(name));
    case ModuleInstallFailure::NotFound:
        break;
    }
    return wide(DownloadMgr::tr("安装组件失败(2)：【%1】的安装程序已结束，但 Wine 前缀 %2 中没有该组件")
                    .arg(name, QString::fromStdWString(helmkit::winePrefix())));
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
    SPDLOG_WARN("download fail. task id:{}, name:{}, status:{}, reason:{}", task->id, task->name,
                taskStatusName(status), reason);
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
            return endRun(task, wide(tr("组件【%1】已不在服务提供的组件列表中，无法下载")
                                         .arg(QString::fromStdWString(task->name))));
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
                return endRun(task, wide(tr("无法下载：文件的保存位置不在它的文件夹内")));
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
                return endRun(task, wide(tr("服务器给出的文件大小超出了可以下载的范围")));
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
    helmkit::createDirectories(item->dir);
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
            return endRun(task, wide(tr("打开文件失败")));
        case FileTransfer::Outcome::WriteFailed:
            SPDLOG_ERROR("write error. code:{}, file {}, task->id {}, name:{}", result.writeError, cachePath, task->id,
                         task->name);
            return endRun(task, writeFailure(result.writeError));
        case FileTransfer::Outcome::BadRange:
            return endRun(task, wide(tr("文件大小不符")));
        case FileTransfer::Outcome::PastTotal:
            // What the partial file holds is not the announced file: the next run starts over.
            SPDLOG_ERROR("download fail. more than the announced {} bytes, url {}, task->id {}, name:{}", total,
                         url.url, task->id, task->name);
            helmkit::removePath(cachePath);
            {
                std::lock_guard lock(mutex);
                url.cached = 0;
                url.downloaded = 0;
            }
            return endRun(task, wide(tr("服务器发来的数据超出了它告知的文件大小（%1），下载已停止")
                                         .arg(QString::fromStdString(OvUtil::formatSize(static_cast<uint64_t>(total))))));
        case FileTransfer::Outcome::HttpStatus:
            SPDLOG_ERROR("request error. http code:{} reason:{}, task->id {}, name:{}, status:{}", result.status,
                         result.text, task->id, task->name, taskStatusName(task->status));
            return endRun(task, httpStatusFailure(result.status));
        case FileTransfer::Outcome::NetworkError:
            SPDLOG_ERROR("request error. code:{}, reason:{}, task->id {}, name:{}, status:{}", result.errorCode,
                         result.text, task->id, task->name, taskStatusName(task->status));
            return endRun(task, wide(transportErrorMessage(static_cast<httplib::Error>(result.errorCode))));
        }
    }

    // Only a complete file takes its target name.
    if (static_cast<int64_t>(helmkit::fileSize(cachePath)) != total)
        return endRun(task, wide(tr("文件大小不符")));
    if (!helmkit::renamePath(cachePath, savePath))
        return endRun(task, wide(tr("保存文件失败")));
    if (verify && !md5Matches(savePath, item->md5)) {
        SPDLOG_ERROR("task item {}, md5 mismatch, expected {}", item->id, item->md5);
        helmkit::removePath(savePath);
        return endRun(task, wide(tr("文件校验失败")));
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
            return endRun(task, unpackFailure(unpacked));
        }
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
                helmkit::removePath(file);
        }
    }

    if (item->type == MODULE) {
        if (!advance(task, INSTALLING))
            return endRun(task, {});
        const int moduleId = item->id - 10000;
        std::optional<apifox::Module> module = hooks.findModule ? hooks.findModule(moduleId) : std::nullopt;
        if (!module) {
            SPDLOG_ERROR("id {} not exist module id {}", task->id, moduleId);
            return endRun(task, wide(tr("组件【%1】已不在服务提供的组件列表中，无法安装")
                                         .arg(QString::fromStdWString(task->name))));
        }
        ModuleInstallFailure why = ModuleInstallFailure::NotStarted;
        if (!hooks.installModule || !hooks.installModule(*module, item->dir, &why)) {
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
            helmkit::removePath(file);
    }
    return endRun(task, {});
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
        // folder (the download folder changed in between).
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
