/*
 * Runs one look for missing ROM files at a time on the pool. While a look runs, check keeps only
 * the latest request. When the look's result comes back on the GUI thread, onLooked starts that
 * waiting request instead of emitting, so checked carries only the answer to the latest games.
 */
#include "ui/mygame/MissingFilesCheck.h"

#include "utils/GameUtil.h"
#include "utils/Handler.h"

#include <helmkit/Minidmp.h>

#include <QPointer>
#include <QThreadPool>

MissingFilesCheck::MissingFilesCheck(QThreadPool* pool, QObject* parent) : QObject(parent), pool(pool)
{
}

void MissingFilesCheck::check(Games games)
{
    if (looking) {
        next = std::move(games);
        return;
    }
    start(std::move(games));
}

void MissingFilesCheck::start(Games games)
{
    looking = true;
    // The object may be deleted before the pool finishes; the guarded pointer then sends the
    // result nowhere.
    const QPointer<MissingFilesCheck> self(this);
    pool->start(helmkit::withCrashStack([self, games = std::move(games)] {
        Missing missing;
        for (const db::Game& game : games()) {
            if (auto paths = GameUtil::missingRomPaths(game); !paths.empty())
                missing.emplace(game.id, std::move(paths));
        }
        Handler::runInMain([self, missing = std::move(missing)] {
            if (self)
                self->onLooked(missing);
        });
    }));
}

void MissingFilesCheck::onLooked(const Missing& missing)
{
    looking = false;
    if (next) {
        Games games = std::move(*next);
        next.reset();
        start(std::move(games));
        return;
    }
    emit checked(missing);
}
