#pragma once

#include <QMap>
#include <QObject>
#include <QThreadPool>

#include <mutex>
#include <string>

class DownloadItem;

// The live requests by address, and the worker threads their jobs run on. All changes
// happen on the GUI thread.
class DownloadItemMgr : public QObject {
    Q_OBJECT

public:
    static DownloadItemMgr* instance();
    ~DownloadItemMgr() override;

    DownloadItem* findItem(const std::string& url) const;
    // Registers the item under its address unless the address has one already.
    bool addItem(DownloadItem* item);
    // Deletes every registered item: all give up their downloads and decodings at
    // once, then each waits for its worker.
    void stopAll();

    // The pool that runs every request's job: a few threads shared by all addresses.
    QThreadPool& workers() { return workers_; }

private:
    DownloadItemMgr();
    void onItemFinished(DownloadItem* item);

    QMap<std::string, DownloadItem*> items_;
    std::mutex mutex_;
    QThreadPool workers_;
};
