#include "utils/UnfinishedDownloads.h"

#include "db/DbUtil.h"
#include "utils/DownloadMgr.h"

#include <helmkit/files.h>
#include <helmkit/strings.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The download manager writes a file under its target name plus this ending until
// the file is complete.
constexpr std::string_view kPartialEnding = ".cache";

bool isUnfinished(int status)
{
    return status != FINISHED && status != REMOVED;
}

bool isPartialFile(const std::string& name)
{
    return name.size() > kPartialEnding.size()
        && name.compare(name.size() - kPartialEnding.size(), kPartialEnding.size(), kPartialEnding) == 0;
}

// A volume of a split archive: "<name>.zip.001", "<name>.zip.002", ...
bool isArchiveVolume(const std::string& name)
{
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 == name.size())
        return false;
    const bool numbered = std::all_of(name.begin() + static_cast<long>(dot) + 1, name.end(),
                                      [](char c) { return c >= '0' && c <= '9'; });
    return numbered && std::string_view(name).substr(0, dot).ends_with(".zip");
}

} // namespace

UnfinishedDownloads::UnfinishedDownloads(DownloadMgr* manager) : manager_(manager)
{
    std::vector<db::DownloadTask> rows;
    DbUtil::getAll(rows);
    for (const db::DownloadTask& row : rows) {
        if (row.item_type != GAME)
            continue;
        int status = row.status;
        if (manager_) {
            if (const auto live = manager_->taskInfo(row.id))
                status = live->status;
        }
        // Rows come in id order: the last one of a game is its latest download.
        latestTask_[static_cast<uint64_t>(row.tid)] = {row.id, status};
    }
}

bool UnfinishedDownloads::listed(uint64_t gameId) const
{
    std::pair<int64_t, int> latest{0, FINISHED};
    if (const auto stored = latestTask_.find(gameId); stored != latestTask_.end())
        latest = stored->second;
    if (manager_) {
        const auto task = manager_->findTaskByItemId(DownloadMgr::makeItemId(GAME, static_cast<int>(gameId)));
        if (task && task->id >= latest.first)
            latest = {task->id, manager_->toDownloadInfo(task).status};
    }
    return isUnfinished(latest.second);
}

bool UnfinishedDownloads::leftInFolder(const db::Game& game) const
{
    const std::vector<std::string> names = helmkit::listFileNames(game.save_menu);
    if (std::any_of(names.begin(), names.end(), isPartialFile))
        return true;
    if (!manager_)
        return false;
    // The archive (or the volumes of a split one) is deleted once its unpack has
    // succeeded.
    const auto item = manager_->createGameItem(game);
    if (!item->unzip)
        return false;
    const std::string archive = helmkit::wideToUtf8(item->fileName);
    return std::any_of(names.begin(), names.end(),
                       [&archive](const std::string& name) { return name == archive || isArchiveVolume(name); });
}
