#pragma once

#include "db/Game.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

// Finds, off the GUI thread, the ROM files of the my-games page's games that cannot
// be found now (GameUtil::missingRomPaths), so that their tiles say so and say it
// no more once the files are back. One look runs at a time on the pool: a look asked
// for meanwhile runs after it, with the games of the latest request, and only the
// latest request is answered. A look held up by a network share holds a thread of
// the pool, never the window. GUI thread.
class MissingFilesCheck : public QObject {
    Q_OBJECT

public:
    // By game id, the ROM files not found; a game whose files are all there is not
    // listed.
    using Missing = std::map<uint64_t, std::vector<std::wstring>>;

    MissingFilesCheck(QThreadPool* pool, QObject* parent);

    // The games to look at (their ids, folders and ROM names), made on the pool: a
    // large library is neither read nor copied on the GUI thread.
    using Games = std::function<std::vector<db::Game>()>;

    // Looks at the files of the games.
    void check(Games games);

signals:
    void checked(const MissingFilesCheck::Missing& missing);

private:
    void start(Games games);
    void onLooked(const Missing& missing);

    QThreadPool* pool;
    bool looking = false;
    std::optional<Games> next;
};
