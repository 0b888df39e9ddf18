#pragma once

#include "pixmill/ImageLoaderOptions.h"
#include "pixmill/PictureShape.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

class QRunnable;

namespace helmkit {
class RequestGroup;
}

// One address being loaded. It lives on the GUI thread; its job (the download, or the
// cache lookup, then the decoding of the pictures asked for) runs on the loader's shared
// pool of worker threads, and its result comes back to the GUI thread as a queued signal.
// An address never has two jobs at once.
class DownloadItem : public QObject {
    Q_OBJECT

public:
    DownloadItem(std::string url, ImageLoaderOptions options);
    // Gives up a job that has not started, ends a running one's download or decoding at
    // once (wherever it waits for the server, however fast the server sends), and waits
    // for the job.
    ~DownloadItem() override;

    const std::string& url() const { return url_; }

    // Asks for the picture: the callback later receives, on the GUI thread, the path
    // of a local file with it. Starts a job unless one is under way, whose result then
    // serves this callback as well. An empty callback is ignored.
    //
    // A downloaded file enters the cache only once it decoded within the decodes'
    // budget (pixmill/DecodePicture.h) for a shape asked for, or would decode when no
    // shape was asked for. One that does not is a failed download: reported with the
    // reason, kept nowhere, tried again at the next request. A file of the cache that no
    // longer decodes for any shape asked for (one an earlier version kept) is dropped,
    // reported, and the picture downloaded again.
    void into(std::function<void(QString)> callback);

    // Asks for the picture decoded and made into the shape (pixmill/DecodePicture.h)
    // on a worker thread: the callback later receives it on the GUI thread, where a
    // QPixmap made from it shares its pixels. Every request for the same address and
    // shape gets the same picture, decoded once. A picture that decodes for another
    // shape but not for this one gives a null image; a failed download calls nothing,
    // as for the path. The placeholder picture goes to path callbacks only.
    void into(const pixmill::PictureShape& shape, std::function<void(QImage)> callback);

    // Gives up the job's download and decoding without waiting for it: the job ends
    // at its next read or band (the destructor then waits no longer).
    void giveUp();

signals:
    void showPixmap(QString filename, bool bFinished);
    void finished();
    // The job has ended (after its last use of the item).
    void jobEnded();

public slots:
    // A placeholder (bFinished false) goes to the path callbacks. The final file serves
    // every request once, in the order they came: path callbacks with filePath, picture
    // callbacks with their pictures; then finished() is emitted.
    void onShowPixmap(QString filePath, bool bFinished);

private:
    struct Request {
        std::function<void(QString)> onPath;
        std::optional<pixmill::PictureShape> shape;
        std::function<void(QImage)> onPicture;
    };
    using Picture = std::pair<pixmill::PictureShape, QImage>;

    // What a job gets when it starts and what it leaves when it ends. The GUI thread
    // writes it before starting the job and reads it back once jobEnded has arrived;
    // the job has it to itself in between.
    struct Job {
        // The file when it is known already (a second job for more shapes).
        QString knownFile;
        QList<pixmill::PictureShape> shapes;
        // The picture's local file; empty when there is none to show.
        QString file;
        QList<Picture> pictures;
    };

    void ask(Request request);
    void startJob(QString knownFile, QList<pixmill::PictureShape> shapes);
    void onJobEnded();
    QList<pixmill::PictureShape> shapesWithoutPicture() const;
    bool hasPicture(const pixmill::PictureShape& shape) const;
    QImage pictureFor(const pixmill::PictureShape& shape) const;

    // What decoding a file for the shapes of a job made of it.
    struct Decoding {
        QList<Picture> pictures;
        // A picture decoded for a shape, or the file would decode when no shape was
        // asked for.
        bool accepted = false;
        bool givenUp = false;
        // Why no shape decoded.
        QString why;
    };

    // On the worker thread.
    void runJob();
    // The file of the cache that still decodes, decoded into the job's shapes; an empty
    // path when there is none (a file that no longer decodes is dropped).
    QString fromCache();
    QString fetchAndStore();
    QString fail(const QString& reason);
    // The file decoded for the job's shapes (measured when there are none).
    Decoding decode(const QString& file) const;

    std::string url_;
    ImageLoaderOptions options_;
    std::wstring fileName_;
    // The requests not served yet.
    QList<Request> requests_;
    // The pictures made so far, one per shape asked for.
    QList<Picture> pictures_;
    Job job_;
    // True from the first request (the job is started a moment later) until the job's
    // result has been handed over on the GUI thread, so that a result still on its way,
    // or being handed over, is never raced by a second job.
    bool busy_ = false;
    // The job's download, cancelled when the item goes.
    const std::shared_ptr<helmkit::RequestGroup> fetches_;
    // Whether a job is queued or running, for the destructor's wait. Shared with the
    // job, whose last steps touch only this.
    struct RunState {
        std::mutex mutex;
        std::condition_variable ended;
        bool running = false;
        // The job's runnable while it is queued or running (the pool deletes it after).
        QRunnable* runnable = nullptr;
    };
    std::shared_ptr<RunState> run_ = std::make_shared<RunState>();
};
