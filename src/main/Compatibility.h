#pragma once

#include "utils/GameUtil.h"

#include <QObject>

#include <memory>
#include <string>

class Config;

// What the migration works on.
struct MigrationTarget {
    Config& config;            // the settings record; its file is the current settings file
    std::wstring libraryDbPath; // the library database file
    GameUtil::ErrorToast showError; // for imports that fail
};

// Takes over the previous version's installation, once: while the setting FirstRun
// is set, looks for its uninstall entry in the Wine prefix's registry; when found,
// copies its settings file over ours and adds the games of its database to the
// library (catalogue games as rows, imported games through a new import). Never
// throws for a damaged old database.
//
// Nothing of it holds the first window or a quit. The lookup reads the prefix's
// registry file on a thread of its own, started by the constructor while the program
// goes on starting; the file is only ever read as a regular file of a sane size, so
// the lookup never waits on it (a FIFO) or reads without end (a device). Nothing
// waits for that thread: a registry file on a mount that never answers holds it in
// the kernel, and the object goes (and the program ends) without it, what it finds
// then dropped. What it finds is taken over on the thread that made the object once
// its event loop runs
// (with the window up, at the start): the settings there, since that thread reads
// them without a lock, then the games on a pool thread, as an import copies files.
// Settings that take effect at a start (the theme, the language, the window's
// place) take effect at the next one; the running program's own records of its
// caches and of the service it met (LastInteriorVersion, LastServiceUrls) stay, and
// so does an account it registered meanwhile when the old settings hold none.
class PreviousVersionMigration : public QObject {
    Q_OBJECT

public:
    // Starts the migration; with FirstRun cleared it logs so and finishes at once.
    // `target` must outlive the migration's end (the games run on a pool thread).
    explicit PreviousVersionMigration(MigrationTarget target, QObject* parent = nullptr);
    // What the lookup found and was not taken over yet, or finds later, is dropped:
    // FirstRun stays set, and the next start looks again.
    ~PreviousVersionMigration() override;

    // True once the migration has ended: nothing to take over, or settings and games
    // taken over.
    bool isFinished() const { return finished_; }

signals:
    // The migration has ended; emitted once.
    void finished();
    // Games of the previous installation were added to the library (before finished).
    void gamesAdded();

private:
    // What the lookup's thread shares with the object (Compatibility.cpp).
    struct LookupReceiver;

    void takeOver(const std::wstring& location);
    void finish();

    MigrationTarget target_;
    std::shared_ptr<LookupReceiver> receiver_;
    bool finished_ = false;
};
