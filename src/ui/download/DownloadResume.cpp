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

void resume(const std::vector<DownloadInfo>& rows)
{
    DownloadMgr* mgr = OvUtil::downloadMgr;
    if (!mgr)
        return;
    std::vector<int64_t> ids;
    for (const DownloadInfo& row : rows)
        ids.push_back(row.id);
    const auto items = mgr->taskItems(ids);
    std::vector<int64_t> ready;
    std::vector<std::pair<int64_t, std::shared_ptr<tagDownloadTaskItem>>> unaddressed;
    bool itemless = false;
    for (const DownloadInfo& row : rows) {
        if (row.itemType != GAME) {
            ready.push_back(row.id);
            continue;
        }
        const auto found = items.find(row.id);
        const auto item = found == items.end() ? nullptr : found->second;
        if (!item) {
            SPDLOG_WARN("task {} has no item of game {}", row.id, row.dbId);
            itemless = true;
            continue;
        }
        if (item->urls.empty())
            unaddressed.emplace_back(row.id, item);
        else
            ready.push_back(row.id);
    }
    if (itemless)
        AppUtil2::error(noAddresses());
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
