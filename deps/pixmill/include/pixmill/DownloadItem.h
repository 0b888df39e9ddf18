#pragma once

#include "pixmill/ImageLoaderOptions.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <string>

class QThreadPool;

// One address being loaded. It lives on the GUI thread; its download runs on a pool
// of one thread of its own, whose results come back as queued signals.
class DownloadItem : public QObject {
    Q_OBJECT

public:
    DownloadItem(std::string url, ImageLoaderOptions options);
    ~DownloadItem() override;

    const std::string& url() const { return url_; }

    // Asks for the picture: the callback later receives, on the GUI thread, the path
    // of a local file with it. Starts a download unless one is under way, whose
    // result then serves this callback as well. An empty callback is ignored.
    void into(std::function<void(QString)> callback);

signals:
    void showPixmap(QString filename, bool bFinished);
    void finished();
    // The download job has ended (delivered after its last showPixmap).
    void jobEnded();

public slots:
    void onShowPixmap(QString filePath, bool bFinished);

private:
    void runJob();
    void fetchAndStore(const QString& cachePath);
    void fail(const QString& reason);
    void deliver(const std::wstring& path);
    void deliver(const QString& path);

    std::string url_;
    ImageLoaderOptions options_;
    std::wstring fileName_;
    QList<std::function<void(QString)>> callbacks_;
    QThreadPool* pool_;
    // True from the start of a job until its end has been seen on the GUI thread, so
    // a result still on its way is never raced by a second job.
    bool busy_ = false;
    std::atomic<bool> cancelled_{false};
};
