#include "ui/mainwindow/LibraryTidy.h"

#include "db/DbUtil.h"
#include "utils/EmulatorUtil.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

namespace {

std::wstring programOf(const db::Emulator& emulator)
{
    return helmkit::joinPath(EmulatorUtil::getEmuDir(static_cast<int>(emulator.emu_type), emulator.name),
                             helmkit::utf8ToWide(emulator.executes.front()));
}

// True when the row with that id is still exactly the row seen before.
template <class Row>
bool unchanged(const Row& seen)
{
    Row now;
    return DbUtil::getById<Row>(seen.id, now) && now == seen;
}

} // namespace

LibraryTidy::Plan LibraryTidy::find()
{
    Plan plan;
    std::vector<db::Emulator> emulators;
    DbUtil::getAll(emulators);
    for (const db::Emulator& emulator : emulators) {
        if (emulator.installed && !emulator.executes.empty() && !helmkit::exists(programOf(emulator)))
            plan.emulatorsGone.push_back(emulator);
    }

    std::vector<db::Game> games;
    DbUtil::getInstalledGames(games);
    for (const db::Game& game : games) {
        // Earlier versions stored a got game as installed before its download
        // began: a row that names no ROM file is no playable game.
        if (game.filenames.empty())
            plan.gamesWithoutRoms.push_back(game);
    }
    return plan;
}

void LibraryTidy::apply(const Plan& plan)
{
    for (db::Emulator emulator : plan.emulatorsGone) {
        if (!unchanged(emulator) || helmkit::exists(programOf(emulator)))
            continue;
        emulator.installed = false;
        DbUtil::storage()->replace(emulator);
    }
    for (db::Game game : plan.gamesWithoutRoms) {
        if (!unchanged(game))
            continue;
        SPDLOG_INFO("game {} names no rom file, not installed", game.id);
        game.installed = false;
        DbUtil::storage()->replace(game);
    }
}
