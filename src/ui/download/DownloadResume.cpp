/*
 * Resumes a list of downloads. Game tasks are matched to their items in one lookup. Tasks with
 * addresses, and every non-game task, start in one call. Items without addresses are then filled
 * one by one from the service, each before its task starts.
 */
#include "ui/download/DownloadResume.h"

#include "utils/AppUtil2.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace downloadresume {

namespace {

// As the row's own resume has always said it.
QString noAddresses()
{
    return QCoreApplication::translate("DownloadWidget", "获取下载地址失败");
}

} // namespace

void resume(const std::vector<Resumed>& downloads)
{
    DownloadMgr* mgr = OvUtil::downloadMgr;
    if (!mgr)
        return;
    // Only game tasks have items to check, and the lookup is done once for all of them.
    std::vector<int64_t> games;
    for (const Resumed& download : downloads) {
        if (download.itemType == GAME)
            games.push_back(download.taskId);
    }
    const auto items = mgr->taskItems(games);
    std::vector<int64_t> ready;
    std::vector<std::pair<int64_t, std::shared_ptr<tagDownloadTaskItem>>> unaddressed;
    // Set when any game task lacks an item, so the user is told once, however many lack one.
    bool itemless = false;
    for (const Resumed& download : downloads) {
        if (download.itemType != GAME) {
            ready.push_back(download.taskId);
            continue;
        }
        const auto found = items.find(download.taskId);
        if (found == items.end()) {
            SPDLOG_WARN("task {} has no item of game {}", download.taskId, download.dbId);
            itemless = true;
        } else if (found->second->urls.empty()) {
            unaddressed.emplace_back(download.taskId, found->second);
        } else {
            ready.push_back(download.taskId);
        }
    }
    if (itemless)
        AppUtil2::error(noAddresses());
    // Started before any request, so these tasks do not wait for the service.
    mgr->startTasks(ready);
    for (const auto& [taskId, item] : unaddressed) {
        // Waits in a local event loop: the page may be rebuilt meanwhile, and the
        // program may end; only the copies above are used afterwards.
        apifox::DownloadUrl answer;
        auto err = std::make_shared<std::string>();
        if (OVHttp::getDownloadUrl(static_cast<uint64_t>(item->dbId), answer, err) != 1) {
            AppUtil2::error(QString::fromStdString(*err));
            return;
        }
        // The manager is read again because it may have gone during the wait.
        if (!OvUtil::downloadMgr)
            return;
        if (!OvUtil::downloadMgr->fillItemUrls(item, answer)) {
            AppUtil2::error(noAddresses());
            continue;
        }
        OvUtil::downloadMgr->startTask(static_cast<int>(taskId));
    }
}

} // namespace downloadresume
