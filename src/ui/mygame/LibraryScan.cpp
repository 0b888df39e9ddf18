#include "ui/mygame/LibraryScan.h"

#include "db/DbUtil.h"
#include "emulator/CatalogueRows.h"
#include "ui/gameitem/DecimalText.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/EmuType.h"
#include "utils/GameUtil.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QDir>

#include <map>

namespace {

constexpr uint64_t kFirstCatalogueId = GameUtil::lastLocalGameId + 1;

bool isFinal(int status)
{
    return status == FINISHED || status == FAILED || status == REMOVED;
}

int currentLang()
{
    return OvUtil::config ? OvUtil::config->Lang : 0;
}

// The non-empty folders directly inside platformDir: catalogue ids (1000000 and
// more) or, for imported games, anything below (a name that is no number reads 0).
void addFolders(const std::wstring& platformDir, int emuType, int type, bool catalogue, std::vector<db::Game>& out)
{
    for (const std::wstring& folder : helmkit::listDirs(platformDir)) {
        const std::string name = helmkit::wideToUtf8(helmkit::fileName(folder));
        const uint64_t id = readDecimal<uint64_t>(name).value_or(0);
        if (catalogue != (id >= kFirstCatalogueId))
            continue;
        if (QDir(QString::fromStdWString(folder)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
            continue;
        db::Game game;
        game.id = id;
        game.type = type;
        game.emu_type = emuType;
        game.save_menu = helmkit::wideToUtf8(folder);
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
    candidate.installed = true;
    return true;
}

} // namespace

void LibraryScan::refreshNames(const Progress& progress)
{
    std::vector<db::Game> games;
    DbUtil::getInstalledGames(games);
    const int total = static_cast<int>(games.size());
    progress(0, total);
    for (int i = 0; i < total; ++i) {
        progress(i + 1, total);
        db::Game& game = games[static_cast<size_t>(i)];
        if (game.type == 2 || (game.type == 1 && game.lang == currentLang()))
            continue;
        apifox::Game answer;
        db::Game fetched;
        if (OVHttp::getGameInfo(answer, game.id, nullptr) != 1 || !toDbGame(answer, fetched))
            continue;
        const std::string oldName = game.name;
        // Only the name and its language: the folder, the files and the rest of the
        // row stay what the library knows.
        game.name = fetched.name;
        game.lang = fetched.lang;
        GameUtil::scanRomFiles(game);
        if (game.filenames.empty())
            continue;
        game.installed = true;
        try {
            DbUtil::storage()->replace(game);
            SPDLOG_INFO("update game name [{}]->[{}]", oldName, game.name);
        } catch (const std::exception& e) {
            SPDLOG_ERROR("update game name of {} failed: {}", game.id, e.what());
        }
    }
}

std::vector<db::Game> LibraryScan::findCandidates(const std::wstring& romPath)
{
    std::vector<db::Game> candidates;
    const std::wstring localPath = romPath + L"/LocalGame";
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

std::set<uint64_t> LibraryScan::downloadingGames()
{
    std::set<uint64_t> ids;
    std::vector<db::DownloadTask> rows;
    DbUtil::getAll<db::DownloadTask>(rows);
    for (const auto& row : rows) {
        if (row.item_type == GAME && !isFinal(row.status))
            ids.insert(static_cast<uint64_t>(row.tid));
    }
    if (OvUtil::downloadMgr) {
        std::vector<db::Game> games;
        DbUtil::getAll<db::Game>(games);
        for (const auto& game : games) {
            const auto task = OvUtil::downloadMgr->findTaskByItemId(
                DownloadMgr::makeItemId(GAME, static_cast<int>(game.id)));
            if (task && !isFinal(OvUtil::downloadMgr->toDownloadInfo(task).status))
                ids.insert(game.id);
        }
    }
    return ids;
}

bool LibraryScan::rescan(const Progress& progress)
{
    const std::wstring romPath = OvUtil::config ? OvUtil::config->RomPath : std::wstring();
    std::vector<db::Game> candidates = findCandidates(romPath);
    const int total = static_cast<int>(candidates.size());
    progress(0, total);

    std::vector<db::Game> oldRows;
    DbUtil::getAll<db::Game>(oldRows);
    std::map<uint64_t, db::Game> old;
    for (auto& row : oldRows)
        old.emplace(row.id, std::move(row));
    const std::set<uint64_t> downloading = downloadingGames();

    // The new library, made before anything is written.
    std::map<uint64_t, db::Game> next;
    for (uint64_t id : downloading) {
        if (auto it = old.find(id); it != old.end())
            next.emplace(id, it->second);
    }
    std::vector<db::Game> imports;
    for (int i = 0; i < total; ++i) {
        progress(i + 1, total);
        db::Game& candidate = candidates[static_cast<size_t>(i)];
        if (next.count(candidate.id))
            continue;
        const auto known = old.find(candidate.id);
        const bool current = known != old.end() && candidate.id != 0
            && (known->second.type == 2 || (known->second.type == 1 && known->second.lang == currentLang()));
        if (current) {
            db::Game row = known->second;
            row.installed = true;
            next.emplace(row.id, std::move(row));
        } else if (candidate.type == 1) {
            if (fetchCatalogueGame(candidate)) {
                next.emplace(candidate.id, std::move(candidate));
            } else if (known != old.end()) {
                // The service did not answer: the library keeps what it knew.
                next.emplace(known->first, known->second);
            }
        } else {
            imports.push_back(std::move(candidate));
        }
    }

    try {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        storage->remove_all<db::Game>();
        for (const auto& [id, row] : next)
            storage->replace(row);
        transaction.commit();
    } catch (const std::exception& e) {
        SPDLOG_ERROR("rescan could not write the library: {}", e.what());
        AppUtil2::error(tr("写入游戏库失败"), nullptr);
        return false;
    }

    for (const db::Game& local : imports)
        GameUtil::importGame(helmkit::listFiles(helmkit::utf8ToWide(local.save_menu)), local.emu_type, local.id);
    return true;
}
