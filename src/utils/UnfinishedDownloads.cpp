#include "utils/UnfinishedDownloads.h"

#include "db/DbUtil.h"
#include "utils/DownloadMgr.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The download manager writes a file under its target name plus this ending until
// the file is complete.
constexpr std::string_view kPartialEnding = ".cache";
// The unpacker writes each file under a temporary name that begins so.
constexpr std::string_view kUnpackPrefix = ".orvane-unpack-";
// Nothing of the download is pending in the folder of a game in this state.
constexpr int kNoDownload = -1;

bool isUnfinished(int status)
{
    return status != FINISHED && status != REMOVED && status != kNoDownload;
}

// "<archive>.001", "<archive>.002", ...: a volume of the archive split.
bool isVolumeOf(std::string_view name, std::string_view archive)
{
    if (name.size() <= archive.size() + 1 || !name.starts_with(archive) || name[archive.size()] != '.')
        return false;
    const std::string_view number = name.substr(archive.size() + 1);
    return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

UnfinishedDownloads::UnfinishedDownloads(DownloadMgr* manager) : manager_(manager)
{
    std::vector<db::DownloadTask> rows;
    DbUtil::getAll(rows);
    for (const db::DownloadTask& row : rows) {
        if (row.item_type != GAME)
            continue;
        // Rows come in id order: the last one of a game is its latest download.
        stored_[static_cast<uint64_t>(row.tid)] = {row.id, row.status, row.file_name};
    }
}

UnfinishedDownloads::Download UnfinishedDownloads::latest(uint64_t gameId) const
{
    Download download{0, kNoDownload, {}};
    if (const auto stored = stored_.find(gameId); stored != stored_.end())
        download = stored->second;
    if (!manager_)
        return download;
    if (download.taskId != 0) {
        if (const auto live = manager_->taskInfo(download.taskId))
            download.status = live->status;
    }
    const auto task = manager_->findTaskByItemId(DownloadMgr::makeItemId(GAME, static_cast<int>(gameId)));
    if (task && task->id >= download.taskId) {
        const DownloadInfo info = manager_->toDownloadInfo(task);
        download = {info.id, info.status, info.fileName};
    }
    return download;
}

bool UnfinishedDownloads::listed(uint64_t gameId) const
{
    return isUnfinished(latest(gameId).status);
}

bool UnfinishedDownloads::leftInFolder(const db::Game& game) const
{
    const Download download = latest(game.id);
    if (download.status != REMOVED && download.status != kNoDownload)
        return isUnfinished(download.status);
    if (!manager_)
        return false;
    const auto item = manager_->createGameItem(game);
    const std::string file = helmkit::wideToUtf8(helmkit::isPlainName(download.fileName) ? download.fileName
                                                                                         : item->fileName);
    const std::string partial = file + std::string(kPartialEnding);
    const auto leftByDownload = [&](const std::string& name) {
        if (name == partial || name.starts_with(kUnpackPrefix))
            return true;
        if (name.ends_with(kPartialEnding) && isVolumeOf(name.substr(0, name.size() - kPartialEnding.size()), file))
            return true;
        // The archive (or its volumes) is deleted once its unpack has succeeded.
        return item->unzip && (name == file || isVolumeOf(name, file));
    };
    const std::vector<std::string> names = helmkit::listFileNames(game.save_menu);
    return std::any_of(names.begin(), names.end(), leftByDownload);
}
