#include "ui/mainwindow/LibraryTidy.h"

#include "db/DbUtil.h"
#include "utils/EmulatorUtil.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/UnfinishedDownloads.h"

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

LibraryTidy::Plan LibraryTidy::find(const std::wstring& romPath)
{
    Plan plan;
    std::vector<db::Emulator> emulators;
    DbUtil::getAll(emulators);
    for (const db::Emulator& emulator : emulators) {
        if (emulator.installed && !emulator.executes.empty() && !helmkit::exists(programOf(emulator)))
            plan.emulatorsGone.push_back(emulator);
    }

    std::vector<db::Game> games;
    DbUtil::getAll(games);
    // Missing files say something about a game only when the folders that should
    // hold them are there: a download folder on an unmounted disk, or one the
    // settings moved away from, must not empty the library, nor a platform folder
    // linked to such a disk take its games.
    plan.romPathReachable = helmkit::exists(romPath);
    if (!plan.romPathReachable)
        SPDLOG_WARN("game folder not reachable, library not tidied. {}", romPath);
    std::string folderPrefix = helmkit::wideToUtf8(romPath);
    if (folderPrefix.empty() || folderPrefix.back() != '/')
        folderPrefix += '/';
    for (const db::Game& game : games) {
        if (!game.installed)
            continue;
        // Earlier versions stored a got game as installed before its download
        // began: a row that names no ROM file is no playable game.
        if (game.filenames.empty()) {
            plan.gamesWithoutRoms.push_back(game);
            continue;
        }
        if (!plan.romPathReachable || game.save_menu.rfind(folderPrefix, 0) != 0)
            continue;
        MissingGame missing{game, {}};
        for (const std::wstring& path : GameUtil::getRomPaths(game)) {
            switch (helmkit::presence(path)) {
            case helmkit::Presence::Present:
                break;
            case helmkit::Presence::Absent:
                missing.missingPaths.push_back(path);
                break;
            case helmkit::Presence::Unreachable:
                // Its platform folder linked to a disk that is not mounted, say:
                // the file may well come back.
                SPDLOG_WARN("game {} kept: its file cannot be reached. {}", game.id, path);
                break;
            }
        }
        if (!missing.missingPaths.empty())
            plan.gamesGone.push_back(std::move(missing));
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
    const UnfinishedDownloads downloads(OvUtil::downloadMgr);
    for (const MissingGame& missing : plan.gamesGone) {
        if (!unchanged(missing.game))
            continue;
        bool gone = false;
        for (const std::wstring& path : missing.missingPaths) {
            if (helmkit::presence(path) != helmkit::Presence::Absent)
                continue;
            SPDLOG_INFO("removed. because not exist game. {}", path);
            gone = true;
        }
        if (!gone)
            continue;
        if (downloads.listed(missing.game.id)) {
            // Its download is still to finish: the row stays for it, uninstalled.
            SPDLOG_INFO("game {} keeps its row for its unfinished download, not installed", missing.game.id);
            db::Game game = missing.game;
            game.installed = false;
            DbUtil::storage()->replace(game);
        } else {
            DbUtil::remove<db::Game>(missing.game.id);
        }
    }
}
