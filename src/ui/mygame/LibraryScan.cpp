/*
 * Rebuilds the game library from the folders under the ROM path. Catalogue games sit in
 * per-platform folders named by catalogue id, and imported games sit in per-platform folders under
 * LocalGame. plan gathers the candidate folders and the stored rows, keeps rows it must not touch
 * (games with a listed download task, installed games whose files cannot be found) and counts the
 * rows that will leave. rebuild then walks the candidates, reuses current rows, fetches other
 * catalogue records again, imports unknown local folders and replaces the whole table in one
 * transaction. refreshNames separately fetches names for rows not in the current language.
 */
#include "ui/mygame/LibraryScan.h"

#include "db/DbUtil.h"
#include "emulator/CatalogueRows.h"
#include "ui/gameitem/DecimalText.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/FileRemoval.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"
#include "utils/OwnFiles.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QDir>

#include <algorithm>
#include <map>
#include <set>

namespace {

// Ids up to lastLocalGameId belong to imported games; every id from this one on is a catalogue id.
constexpr uint64_t kFirstCatalogueId = GameUtil::lastLocalGameId + 1;

int currentLang()
{
    // Without a loaded config the language reads 0.
    return OvUtil::config ? OvUtil::config->Lang : 0;
}

// The non-empty folders directly inside platformDir: catalogue ids (1000000 and
// more) or, for imported games, anything below (a name that is no number reads 0).
void addFolders(const std::wstring& platformDir, int emuType, int type, bool catalogue, std::vector<db::Game>& out)
{
    for (const std::wstring& folder : helmkit::listDirs(platformDir)) {
        const std::string name = helmkit::wideToUtf8(helmkit::fileName(folder));
        const uint64_t id = readDecimal<uint64_t>(name).value_or(0);
        // The id's range must match the pass: a catalogue folder named 12 is skipped, and so is a
        // LocalGame folder named 1000005.
        if (catalogue != (id >= kFirstCatalogueId))
            continue;
        // A folder being removed, or whose removal waits for its disk, is no game.
        if (FileRemoval::busyWith(folder)) {
            SPDLOG_INFO("scan: {} is being removed; not a game", helmkit::wideToUtf8(folder));
            continue;
        }
        // The filter leaves out QDir::Hidden, so a folder that holds only hidden entries counts as
        // empty.
        if (QDir(QString::fromStdWString(folder)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
            continue;
        db::Game game;
        game.id = id;
        game.type = type;
        game.emu_type = emuType;
        game.save_menu = helmkit::wideToUtf8(folder);
        // Whether the game is installed is decided later, by rebuild.
        game.installed = false;
        out.push_back(std::move(game));
    }
}

// The catalogue game in the current language, with the ROM files of its folder.
// False when the service gave no record or the folder holds no ROM file.
bool fetchCatalogueGame(db::Game& candidate)
{
    apifox::Game answer;
    if (OVHttp::getGameInfo(answer, candidate.id, nullptr) != 1 || !toDbGame(answer, candidate)) {
        SPDLOG_WARN("scan game fail. getGameInfo not ok,  id {}", candidate.id);
        return false;
    }
    GameUtil::scanRomFiles(candidate);
    if (candidate.filenames.empty()) {
        SPDLOG_WARN("scan game fail. file names empty,  id {}", candidate.id);
        return false;
    }
    // Installed only once ROM files were found in its folder.
    candidate.installed = true;
    return true;
}

// Imports the local folders of games the library does not know, each under its
// folder's id, or under a new id when its name is no number or its id is taken
// (by a row in `rows` or an earlier folder). The rows to store; a folder that
// cannot be imported has told the target and gives none.
std::vector<db::Game> importLocalFolders(const std::vector<db::Game>& folders, const std::map<uint64_t, db::Game>& rows,
                                        const GameUtil::ImportTarget& target)
{
    std::set<uint64_t> taken;
    for (const auto& [id, row] : rows)
        taken.insert(id);
    std::vector<const db::Game*> numbered;
    std::vector<const db::Game*> unnumbered;
    for (const db::Game& folder : folders)
        (folder.id != 0 && taken.insert(folder.id).second ? numbered : unnumbered).push_back(&folder);
    uint64_t lastId = 0;
    // The set iterates in ascending order, so lastId ends as the highest taken local id: with 3
    // and 7 taken, unnumbered folders get 8, then 9.
    for (const uint64_t id : taken) {
        if (id <= GameUtil::lastLocalGameId)
            lastId = id;
    }

    std::vector<db::Game> imported;
    const auto import = [&](const db::Game& folder, uint64_t id) {
        if (auto row = GameUtil::placeImport(helmkit::listFiles(helmkit::utf8ToWide(folder.save_menu)),
                                             folder.emu_type, id, target))
            imported.push_back(std::move(*row));
    };
    for (const db::Game* folder : numbered)
        import(*folder, folder->id);
    for (const db::Game* folder : unnumbered)
        import(*folder, ++lastId);
    return imported;
}

} // namespace

void LibraryScan::refreshNames(std::vector<db::Game>& games, const Progress& progress)
{
    const int total = static_cast<int>(games.size());
    // Progress reports 0 first, then i+1 before each row, so the last report equals total even
    // when rows are skipped.
    progress(0, total);
    for (int i = 0; i < total; ++i) {
        progress(i + 1, total);
        db::Game& game = games[static_cast<size_t>(i)];
        // Type 2 rows, and type 1 rows already in the current language, need no fetch; rows of any
        // other type are fetched too.
        if (game.type == 2 || (game.type == 1 && game.lang == currentLang()))
            continue;
        apifox::Game answer;
        db::Game fetched;
        if (OVHttp::getGameInfo(answer, game.id, nullptr) != 1 || !toDbGame(answer, fetched))
            continue;
        // Only the name and its language: the folder, the files and the rest of the
        // row stay what the library knows.
        db::Game renamed = game;
        renamed.name = fetched.name;
        renamed.lang = fetched.lang;
        // A row whose folder now holds no ROM file is left unchanged and is not written.
        GameUtil::scanRomFiles(renamed);
        if (renamed.filenames.empty())
            continue;
        renamed.installed = true;
        // A failed write keeps the old row in games and moves on to the next row.
        try {
            DbUtil::storage()->replace(renamed);
            SPDLOG_INFO("update game name [{}]->[{}]", game.name, renamed.name);
            // The caller's list changes only after the write succeeded, so it matches the
            // database.
            game = std::move(renamed);
        } catch (const std::exception& e) {
            SPDLOG_ERROR("update game name of {} failed: {}", game.id, e.what());
        }
    }
}

std::vector<db::Game> LibraryScan::findCandidates(const std::wstring& romPath)
{
    std::vector<db::Game> candidates;
    // Imported games lie under romPath/LocalGame/<platform>, catalogue games under
    // romPath/<platform>.
    const std::wstring localPath = romPath + L"/LocalGame";
    // Candidates come out with every catalogue folder first, then every local folder, each over
    // all platforms except ALLEMULATOR.
    for (const bool catalogue : {true, false}) {
        for (const auto& entry : emuTypes) {
            if (entry.type == ALLEMULATOR)
                continue;
            const std::wstring platform = helmkit::utf8ToWide(std::string(entry.name));
            addFolders((catalogue ? romPath : localPath) + L"/" + platform, entry.type, catalogue ? 1 : 2,
                       catalogue, candidates);
        }
    }
    return candidates;
}

LibraryScan::Plan LibraryScan::plan(const std::wstring& romPath, int lang, DownloadMgr* manager)
{
    Plan plan{findCandidates(romPath), {}, {}, 0, romPath + L"/LocalGame", lang, UnfinishedDownloads(manager)};
    std::vector<db::Game> oldRows;
    DbUtil::getAll<db::Game>(oldRows);
    for (auto& row : oldRows)
        plan.old.emplace(row.id, std::move(row));

    std::set<uint64_t> found;
    for (const db::Game& candidate : plan.candidates)
        found.insert(candidate.id);
    for (const auto& [id, row] : plan.old) {
        // A row with a listed download task is kept as it stands; rebuild skips any candidate with
        // its id.
        if (plan.downloads.listed(id)) {
            plan.kept.emplace(id, row);
        } else if (row.installed && !found.count(id)) {
            if (!GameUtil::missingRomPaths(row).empty()) {
                SPDLOG_WARN("rescan keeps game {} as it is: its files cannot be found. {}", id, row.save_menu);
                plan.kept.emplace(id, row);
            } else if (!row.filenames.empty()) {
                // These rows are counted but not kept: no candidate carries their id, so the table
                // rewrite drops them.
                ++plan.leaving;
            }
        }
    }
    return plan;
}

LibraryScan::RescanResult LibraryScan::rebuild(Plan plan, const Progress& progress, const Stopped& stopped,
                                               const GameUtil::ErrorToast& showError)
{
    const int total = static_cast<int>(plan.candidates.size());
    const std::map<uint64_t, db::Game>& old = plan.old;
    // next starts from the kept rows, and a candidate whose id is already in it is skipped, so the
    // kept row wins.
    std::map<uint64_t, db::Game> next = std::move(plan.kept);
    progress(0, total);

    std::vector<db::Game> localFolders;
    for (int i = 0; i < total; ++i) {
        if (stopped())
            return RescanResult::Stopped;
        progress(i + 1, total);
        db::Game& candidate = plan.candidates[static_cast<size_t>(i)];
        if (next.count(candidate.id))
            continue;
        const auto known = old.find(candidate.id);
        // A catalogue folder still holding an unfinished download: a known row stays but is marked
        // not installed, and a folder the library never knew gives no row.
        if (candidate.type == 1 && plan.downloads.leftInFolder(candidate)) {
            SPDLOG_WARN("scan: the download of game {} in {} has not finished; not installed", candidate.id,
                        candidate.save_menu);
            if (known != old.end()) {
                db::Game row = known->second;
                row.installed = false;
                next.emplace(row.id, std::move(row));
            }
            continue;
        }
        // Current means a stored imported row, or a catalogue row in the plan's language. For
        // example, a row stored in language 0 during a language-1 scan is not current and is
        // fetched again.
        const bool current = known != old.end() && candidate.id != 0
            && (known->second.type == 2 || (known->second.type == 1 && known->second.lang == plan.lang));
        if (current) {
            db::Game row = known->second;
            GameUtil::scanRomFiles(row);
            // Installed follows whether ROM files were found now.
            row.installed = !row.filenames.empty();
            next.emplace(row.id, std::move(row));
        } else if (candidate.type == 1) {
            if (fetchCatalogueGame(candidate)) {
                // What the library knew of who made the folder holds for the same folder.
                if (known != old.end() && known->second.save_menu == candidate.save_menu)
                    OwnFiles::takeFolderRecord(known->second, candidate);
                next.emplace(candidate.id, std::move(candidate));
            } else if (known != old.end()) {
                // The service did not answer: the library keeps what it knew.
                next.emplace(known->first, known->second);
            }
        } else {
            // Imported-game folders the library lacks wait until after the loop, when next holds
            // every id their new ids must avoid.
            localFolders.push_back(std::move(candidate));
        }
    }
    if (stopped())
        return RescanResult::Stopped;
    // Between the stop checks around this step, a stop is never followed by the database write.
    const std::vector<db::Game> imports = importLocalFolders(localFolders, next, {plan.localGamePath, showError});
    if (stopped())
        return RescanResult::Stopped;

    try {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        // Every row is removed first, so rows neither kept nor rebuilt leave the library. A throw
        // before commit skips the commit and reports NotWritten.
        storage->remove_all<db::Game>();
        for (const auto& [id, row] : next)
            storage->replace(row);
        // The imports are written after next; their ids were chosen to avoid every id in it.
        for (const db::Game& row : imports)
            storage->replace(row);
        transaction.commit();
    } catch (const std::exception& e) {
        SPDLOG_ERROR("rescan could not write the library: {}", e.what());
        return RescanResult::NotWritten;
    }
    SPDLOG_INFO("rescan done: {} games in the library, {} of them imported now", next.size() + imports.size(),
                imports.size());
    return RescanResult::Rebuilt;
}
