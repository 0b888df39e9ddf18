#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

// The application-wide signal hub. The main window makes the one instance (kept in
// OvUtil::signalMgr); tiles, download rows and pages connect to it in their
// constructors. GUI thread only: an emission runs every receiver at once, in the
// order of connection.
class SignalMgr : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // A game was deleted from the library.
    void gameRemoved(uint64_t gameId);
    // A game of the library took a new name (stored already).
    void gameRenamed(uint64_t gameId, const QString& name);
    // An installed emulator was removed.
    void emulatorRemoved(uint64_t emuId);
    // Games were added to the library from outside the pages (the migration of a
    // previous installation).
    void libraryChanged();
};
