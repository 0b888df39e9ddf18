#pragma once

#include "ui/mygame/LibraryScan.h"

#include <QObject>

#include <memory>

class QThreadPool;

// One rebuild of the library from the game folders ("游戏资源扫描") that keeps the
// window answering however large the library: the folders are looked at, the
// service asked, the games imported and the library written by jobs of the pool,
// on copies of what they need (LibraryScan::plan, then LibraryScan::rebuild); the
// question before games leave the library is asked in between, on the GUI thread.
// Progress and the end arrive as signals; a library that cannot be read or written
// is told as an error toast, and finished() says so.
//
// Destroying the object, or the application's quit, stops the rebuild: it asks
// nothing more, its requests end at once and it writes nothing
// (LibraryScan::rebuild). GUI thread.
class RescanJob : public QObject {
    Q_OBJECT

public:
    // Starts at once on the pool; confirmLeaving is asked on the GUI thread.
    RescanJob(QThreadPool* pool, LibraryScan::ConfirmLeaving confirmLeaving, QObject* parent);
    ~RescanJob() override;

signals:
    // At most every few milliseconds, and for the last game.
    void progress(int done, int total);
    // Once, unless the object went first.
    void finished(LibraryScan::RescanResult result);

private:
    struct Shared;

    void onPlanned(std::shared_ptr<LibraryScan::Plan> plan);
    void end(LibraryScan::RescanResult result);

    QThreadPool* pool;
    LibraryScan::ConfirmLeaving confirmLeaving;
    std::shared_ptr<Shared> shared;
};
