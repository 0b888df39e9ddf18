#include "DownloadItemMgr.h"

#include "pixmill/DownloadItem.h"

DownloadItemMgr* DownloadItemMgr::instance()
{
    static DownloadItemMgr registry;
    return &registry;
}

namespace {

// Jobs mostly wait on the network, then decode for a few milliseconds. Sixteen threads
// keep a page of covers moving past a few slow answers; one thread per address (400 for
// a large library) took more processor time, and starved the GUI thread that shares
// the processors with them.
constexpr int kWorkers = 16;

} // namespace

DownloadItemMgr::DownloadItemMgr()
{
    workers_.setMaxThreadCount(kWorkers);
}

DownloadItemMgr::~DownloadItemMgr()
{
    // Requests still registered at exit (failed or under way) stop their downloads here
    // unless ImageLoader::shutdown did already, before the cache state they use goes away.
    stopAll();
}

void DownloadItemMgr::stopAll()
{
    QMap<std::string, DownloadItem*> items;
    {
        std::lock_guard lock(mutex_);
        items.swap(items_);
    }
    // Every job is told to end before the first wait, so that they end side by side.
    for (DownloadItem* item : std::as_const(items))
        item->giveUp();
    qDeleteAll(items);
}

DownloadItem* DownloadItemMgr::findItem(const std::string& url) const
{
    return items_.value(url, nullptr);
}

bool DownloadItemMgr::addItem(DownloadItem* item)
{
    {
        std::lock_guard lock(mutex_);
        if (items_.contains(item->url()))
            return false;
        items_.insert(item->url(), item);
    }
    connect(item, &DownloadItem::finished, this, [this, item] { onItemFinished(item); });
    return true;
}

void DownloadItemMgr::onItemFinished(DownloadItem* item)
{
    {
        std::lock_guard lock(mutex_);
        const auto it = items_.constFind(item->url());
        if (it != items_.cend() && it.value() == item)
            items_.erase(it);
    }
    // The item is in the middle of delivering its result; it goes once that has returned.
    item->deleteLater();
}
