/*
 * Decides what the program may delete and records what it needs to decide that. It keeps a
 * mutex-guarded list of the data folder's own folders. Each game row records its folder's identity
 * (device, inode, birth), folder_made, a mark token and the names placed there. claimFolder,
 * notePlaced and claimStoredFolder write that record as files are placed. judgeGameFolder and both
 * placeOf overloads read it back and accept a folder only while helmkit::HeldFolder shows it still
 * carries that mark or identity. forgetFolder, takeFolderRecord and shareFolder move or narrow a
 * record.
 */
#include "utils/OwnFiles.h"

#include "db/DbUtil.h"
#include "utils/EmuType.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/files.h>
#include <helmkit/own_folder.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

// Imported games lie in LocalGame/<platform>/<id>.
constexpr const char* kLocalGameFolder = "LocalGame";

// Filled by setOwnFolders and copied out under the mutex by placeOf, so no file system work
// happens while it is held.
struct OwnFolders {
    std::mutex mutex;
    std::vector<fs::path> folders;
};

OwnFolders& ownFolders()
{
    // A function-local static, so it is built once, on first use, in a thread-safe way.
    static OwnFolders own;
    return own;
}

fs::path resolved(const std::wstring& path)
{
    return fs::path(helmkit::wideToUtf8(helmkit::resolvedPath(path)));
}

fs::path resolved(const std::string& utf8)
{
    return resolved(helmkit::utf8ToWide(utf8));
}

// The path as written, without "." and a trailing separator; empty when it is not
// absolute or climbs with "..".
fs::path plainAbsolute(const fs::path& path)
{
    // Normalizes lexically and strips a trailing separator: "/a/./b/" gives "/a/b". A relative
    // path such as "a/b" gives an empty path.
    fs::path normal = path.lexically_normal();
    if (normal.has_relative_path() && normal.filename().empty())
        normal = normal.parent_path();
    if (!normal.is_absolute() || std::find(normal.begin(), normal.end(), "..") != normal.end())
        return {};
    return normal;
}

// The part of inner below outer ("" for outer itself); nothing when inner does not
// lie there.
std::optional<std::string> below(const fs::path& inner, const fs::path& outer)
{
    // Examples: inner "/g/1/save" under outer "/g/1" gives "save", and inner equal to outer gives
    // "." and so "". "/h" gives "../h" and so nothing. lexically_relative returns empty when the
    // two cannot be related.
    const fs::path relative = inner.lexically_relative(outer);
    if (inner.empty() || outer.empty() || relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return relative == "." ? std::string() : relative.string();
}

// True when inner is outer itself or lies below it, both resolved.
bool within(const fs::path& inner, const fs::path& outer)
{
    return below(inner, outer).has_value();
}

bool holdsAnotherRow(const fs::path& folder, const db::Game& game, const std::vector<db::Game>& rows)
{
    for (const db::Game& row : rows) {
        // The game's own row is skipped by id, so the caller may pass rows that include it.
        if (row.id == game.id)
            continue;
        if (!row.save_menu.empty() && within(resolved(row.save_menu), folder))
            return true;
        for (const std::string& rom : row.filenames) {
            // ROM names are taken relative to that row's save_menu before resolving.
            if (within(resolved((fs::path(row.save_menu) / rom).string()), folder))
                return true;
        }
    }
    return false;
}

// True for a name of decimal digits only whose value is id.
bool namesId(const std::string& name, uint64_t id)
{
    uint64_t value = 0;
    const char* end = name.data() + name.size();
    // from_chars must consume the whole name. "007" names id 7, while "7a", "-7", "+7" and a value
    // that overflows do not.
    const auto [stop, error] = std::from_chars(name.data(), end, value);
    return !name.empty() && error == std::errc() && stop == end && value == id;
}

// The game's own folder is <platform>/<id>, below LocalGame for an imported game.
bool namedAsOwn(const fs::path& folder, const db::Game& game)
{
    const std::string_view platform = emuTypeName(game.emu_type);
    const fs::path platformFolder = folder.parent_path();
    // With emuTypeName giving "p" and id 42, "/x/p/42" passes here. For type 2 the folder must
    // also be "/x/LocalGame/p/42".
    if (platform.empty() || !namesId(folder.filename().string(), game.id) || platformFolder.filename() != platform)
        return false;
    return game.type != 2 || platformFolder.parent_path().filename() == kLocalGameFolder;
}

// save_menu as written, without a trailing separator, when it is written plainly
// (absolute, no "." or "..") and named as the game's own folder; empty otherwise.
fs::path plainOwnFolder(const db::Game& game)
{
    fs::path folder(game.save_menu);
    // Unlike plainAbsolute this does not normalize: "/g/./p/7" is refused rather than read as
    // "/g/p/7". Only the trailing separator of "/g/p/7/" is dropped.
    if (folder.has_relative_path() && folder.filename().empty())
        folder = folder.parent_path();
    if (!folder.is_absolute() || folder != folder.lexically_normal() || !namedAsOwn(folder, game))
        return {};
    return folder;
}

helmkit::FolderIdentity recordedIdentity(const db::Game& game)
{
    // The row stores signed columns. The casts here and in recordIdentity keep the bits, so a
    // round trip gives the same identity.
    return {static_cast<uint64_t>(game.folder_device), static_cast<uint64_t>(game.folder_inode), game.folder_born};
}

helmkit::FolderMark recordedMark(const db::Game& game)
{
    return {recordedIdentity(game), game.folder_token};
}

void recordIdentity(db::Game& game, const helmkit::FolderIdentity& identity)
{
    game.folder_device = static_cast<int64_t>(identity.device);
    game.folder_inode = static_cast<int64_t>(identity.inode);
    game.folder_born = identity.born;
}

// True while the row records the folder the program made, and it still carries the mark.
bool stillOwnFolder(const helmkit::HeldFolder& folder, const db::Game& game)
{
    return game.folder_made == 1 && helmkit::carriesMark(folder, recordedMark(game));
}

// True while the row records the folder it placed files in, and it is still that one.
bool stillUsedFolder(const helmkit::HeldFolder& folder, const db::Game& game)
{
    // A zero identity, as forgetFolder records, never matches, so a forgotten row owns nothing.
    return game.folder_made == 0 && recordedIdentity(game) != helmkit::FolderIdentity{}
        && folder.identity() == recordedIdentity(game);
}

// True when the folder is not there because the disk it was on is away: what stands
// on the way to it now lies on another device than the one recorded.
bool away(const std::wstring& folder, const db::Game& game)
{
    // Device 0 means nothing was recorded, so the folder is judged gone rather than away. No
    // device found also means not away.
    if (game.folder_device == 0)
        return false;
    const auto device = helmkit::deviceWhere(folder);
    return device && *device != static_cast<uint64_t>(game.folder_device);
}

// The place of a game's folder as its row records it; *absent when there is no
// folder.
std::optional<OwnFiles::Place> placeOfRow(const fs::path& folder, const db::Game& row, bool* absent)
{
    int error = 0;
    auto held = helmkit::HeldFolder::open(folder.string(), &error);
    if (!held) {
        *absent = error == ENOENT;
        return std::nullopt;
    }
    const std::wstring path = helmkit::utf8ToWide(folder.string());
    // The mark is checked first: a folder the program made owns everything in it, and a used
    // folder owns only folder_placed.
    if (stillOwnFolder(*held, row))
        return OwnFiles::Place{std::move(*held), path, true, {}};
    if (stillUsedFolder(*held, row))
        return OwnFiles::Place{std::move(*held), path, false, row.folder_placed};
    return std::nullopt;
}

// The library's rows whose folder is written as that one.
std::vector<db::Game> rowsOfFolder(const fs::path& folder)
{
    using db::storage::Cmp;
    using db::storage::Query;
    // save_menu is matched as an exact string, so both "/g/p/7" and "/g/p/7/" are looked up.
    // Spellings such as "/g/p/7/." are not found.
    auto rows = DbUtil::storage()->get_all(Query<db::Game>().where(&db::Game::save_menu, Cmp::Equal, folder.string()));
    auto slashed = DbUtil::storage()->get_all(
        Query<db::Game>().where(&db::Game::save_menu, Cmp::Equal, folder.string() + "/"));
    rows.insert(rows.end(), slashed.begin(), slashed.end());
    return rows;
}

} // namespace

void OwnFiles::setOwnFolders(std::vector<std::wstring> folders)
{
    std::vector<fs::path> plain;
    // Entries that are not plain absolute are dropped, and the whole list is replaced under the
    // lock.
    for (const std::wstring& folder : folders) {
        if (fs::path path = plainAbsolute(helmkit::wideToUtf8(folder)); !path.empty())
            plain.push_back(std::move(path));
    }
    std::lock_guard lock(ownFolders().mutex);
    ownFolders().folders = std::move(plain);
}

bool OwnFiles::claimFolder(db::Game& game)
{
    // An empty save_menu claims nothing.
    if (game.save_menu.empty())
        return false;
    const helmkit::MadeFolder made = helmkit::makeOwnFolder(helmkit::utf8ToWide(game.save_menu));
    // A mark means makeOwnFolder made the folder now. Any earlier record, including the placed
    // list, is replaced by that of a made folder.
    if (made.mark) {
        game.folder_made = 1;
        recordIdentity(game, made.mark->identity);
        game.folder_token = made.mark->token;
        game.folder_placed.clear();
        return true;
    }
    // Neither a mark nor an identity: no folder stands there.
    if (!made.identity)
        return false;
    const auto held = helmkit::HeldFolder::open(plainAbsolute(game.save_menu).string());
    // A folder that still matches its record keeps it as is, so a made folder stays made and an
    // earlier placed list survives.
    if (held && (stillOwnFolder(*held, game) || stillUsedFolder(*held, game)))
        return true;
    // The folder is unknown or was replaced. It is recorded as found now, with nothing placed.
    game.folder_made = 0;
    recordIdentity(game, *made.identity);
    game.folder_token.clear();
    game.folder_placed.clear();
    return true;
}

void OwnFiles::notePlaced(db::Game& game, const std::vector<std::string>& placed, const std::vector<std::string>& gone)
{
    // Only a folder the program did not make keeps a list. A made folder owns everything, and an
    // unrecorded one (-1) lists nothing.
    if (game.folder_made != 0)
        return;
    std::vector<std::string>& names = game.folder_placed;
    if (!gone.empty()) {
        // Removing first lets a name in both gone and placed be listed again. For example, names
        // [a, b] with gone [a] and placed [b, c, c] gives [b, c].
        const std::unordered_set<std::string> dropped(gone.begin(), gone.end());
        names.erase(std::remove_if(names.begin(), names.end(), [&](const auto& name) { return dropped.count(name); }),
                    names.end());
    }
    std::unordered_set<std::string> known(names.begin(), names.end());
    for (const std::string& name : placed) {
        if (known.insert(name).second)
            names.push_back(name);
    }
}

void OwnFiles::shareFolder(db::Game& game)
{
    // Identity is kept, so stillUsedFolder matches the folder afterwards and only the mark file is
    // the program's.
    if (game.folder_made != 1)
        return;
    game.folder_made = 0;
    game.folder_token.clear();
    game.folder_placed = {helmkit::kFolderMarkName};
}

bool OwnFiles::claimStoredFolder(uint64_t gameId, const std::wstring& folder, const std::vector<std::string>& placed,
                                 const std::vector<std::string>& gone)
{
    // Paths are compared after plainAbsolute, so "/g/p/7/" asked matches a row written "/g/p/7".
    const fs::path asked = plainAbsolute(helmkit::wideToUtf8(folder));
    try {
        db::Game row;
        if (asked.empty() || !DbUtil::getById<db::Game>(gameId, row) || plainAbsolute(row.save_menu) != asked)
            return false;
        // claimFolder runs on a copy read before the transaction and touches the disk, not the
        // library.
        if (!claimFolder(row))
            return false;
        notePlaced(row, placed, gone);
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        // The row is read again inside the transaction. If its save_menu changed meanwhile,
        // nothing is written.
        const auto now = storage->get_pointer<db::Game>(gameId);
        if (!now || now->save_menu != row.save_menu)
            return false;
        // Only the folder_* columns are written, so other columns changed concurrently are not
        // overwritten by the older copy.
        storage->update(gameId, &db::Game::folder_made, row.folder_made);
        storage->update(gameId, &db::Game::folder_device, row.folder_device);
        storage->update(gameId, &db::Game::folder_inode, row.folder_inode);
        storage->update(gameId, &db::Game::folder_born, row.folder_born);
        storage->update(gameId, &db::Game::folder_token, row.folder_token);
        storage->update(gameId, &db::Game::folder_placed, row.folder_placed);
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        SPDLOG_ERROR("the library cannot record what the program placed in {}: {}", asked.string(), e.what());
        return false;
    }
}

void OwnFiles::forgetFolder(db::Game& game)
{
    // A zero identity and device make stillUsedFolder fail and away return false for this row.
    game.folder_made = 0;
    recordIdentity(game, {});
    game.folder_token.clear();
    game.folder_placed.clear();
}

void OwnFiles::takeFolderRecord(const db::Game& from, db::Game& to)
{
    to.folder_made = from.folder_made;
    recordIdentity(to, recordedIdentity(from));
    to.folder_token = from.folder_token;
    to.folder_placed = from.folder_placed;
}

// The checks run in order and the first that holds decides. A missing folder is Gone or
// Unreachable. Shared, not named as own and unrecorded folders are then kept. A used folder with
// nothing placed stays KeepNotMade. Only then is the folder opened and compared with the record.
FolderVerdict OwnFiles::judgeGameFolder(const db::Game& game, const std::vector<db::Game>& rows,
                                        const std::wstring& romPath)
{
    // An empty save_menu gives the default verdict.
    if (game.save_menu.empty())
        return {};
    const std::wstring path = helmkit::utf8ToWide(game.save_menu);
    switch (helmkit::presence(path)) {
    case helmkit::Presence::Absent:
        return {away(path, game) ? FolderRemoval::Unreachable : FolderRemoval::Gone, path, {}, {}};
    case helmkit::Presence::Unreachable:
        return {FolderRemoval::Unreachable, path, {}, {}};
    case helmkit::Presence::Present:
        break;
    }
    const fs::path folder = resolved(path);
    // The verdict starts as KeepNotMade with the resolved path and the recorded mark, and later
    // checks overwrite only removal and placed.
    FolderVerdict verdict{FolderRemoval::KeepNotMade, helmkit::utf8ToWide(folder.string()), recordedMark(game), {}};
    const fs::path downloadFolder = resolved(romPath);
    // An empty resolved path also counts as shared. So does a folder that is, or holds, the
    // download folder.
    if (folder.empty() || holdsAnotherRow(folder, game, rows) || (!downloadFolder.empty() && within(downloadFolder, folder))) {
        verdict.removal = FolderRemoval::KeepShared;
        return verdict;
    }
    // Both the written path and the resolved one must read <platform>/<id>, so a link named that
    // way that leads elsewhere is refused.
    if (plainOwnFolder(game).empty() || !namedAsOwn(folder, game)) {
        verdict.removal = FolderRemoval::KeepNotOwn;
        return verdict;
    }
    // folder_made -1, or a made folder without a token, gives nothing to prove ownership from.
    if (game.folder_made == -1 || (game.folder_made == 1 && game.folder_token.empty())) {
        verdict.removal = FolderRemoval::KeepUnrecorded;
        return verdict;
    }
    if (game.folder_made == 0 && game.folder_placed.empty())
        return verdict;
    // No mark and no matching identity, or a folder that will not open, means the folder was
    // replaced since it was recorded.
    const auto held = helmkit::HeldFolder::open(folder.string());
    if (held && stillOwnFolder(*held, game)) {
        verdict.removal = FolderRemoval::Delete;
    } else if (held && stillUsedFolder(*held, game)) {
        verdict.removal = FolderRemoval::DeletePlaced;
        verdict.placed = game.folder_placed;
    } else {
        verdict.removal = FolderRemoval::KeepReplaced;
    }
    return verdict;
}

bool OwnFiles::Place::owns(const std::string& relative) const
{
    // Matching is exact: "x/y" counts only if listed itself, even when "x/" is.
    return whole || std::find(placed.begin(), placed.end(), relative) != placed.end();
}

std::optional<OwnFiles::Place> OwnFiles::placeOf(const std::wstring& path, std::string* relative, bool* absent)
{
    // Callers may pass no absent pointer, and a local stands in for it.
    bool missing = false;
    if (!absent)
        absent = &missing;
    *absent = false;
    const fs::path asked = plainAbsolute(helmkit::wideToUtf8(path));
    if (asked.empty()) {
        SPDLOG_WARN("{} is no plain absolute path: not the program's, kept", helmkit::wideToUtf8(path));
        return std::nullopt;
    }
    std::vector<fs::path> own;
    {
        std::lock_guard lock(ownFolders().mutex);
        own = ownFolders().folders;
    }
    // The data folder's own folders win over game folders. The first one at or above the path is
    // used.
    for (const fs::path& folder : own) {
        if (const auto rest = below(asked, folder)) {
            int error = 0;
            auto held = helmkit::HeldFolder::open(folder.string(), &error);
            *absent = !held && error == ENOENT;
            if (!held) {
                if (!*absent)
                    SPDLOG_WARN("{} cannot be opened as the program's folder (a link stands there, or {}): {} kept",
                                folder.string(), std::strerror(error), asked.string());
                return std::nullopt;
            }
            *relative = *rest;
            return Place{std::move(*held), helmkit::utf8ToWide(folder.string()), true, {}};
        }
    }
    // The walk goes from the path up toward the root, which is itself never queried. For
    // "/g/p/7/save/x" it tries "/g/p/7/save/x", then "/g/p/7/save", then "/g/p/7" and so on.
    for (fs::path folder = asked; folder.has_relative_path(); folder = folder.parent_path()) {
        const auto rows = rowsOfFolder(folder);
        for (const db::Game& row : rows) {
            if (auto place = placeOfRow(folder, row, absent)) {
                *relative = *below(asked, folder);
                return place;
            }
        }
        if (*absent)
            return std::nullopt;
        // The innermost folder that some row names decides. If none of its rows matches, folders
        // further up are not tried.
        if (!rows.empty())
            break;
    }
    SPDLOG_WARN("{} lies in no folder the program made or placed it in: kept", asked.string());
    return std::nullopt;
}

std::optional<OwnFiles::Place> OwnFiles::placeOf(const FolderVerdict& verdict)
{
    // verdict.folder is the resolved path judgeGameFolder stored. Only its identity is compared,
    // not the mark, and whole stays false.
    const fs::path folder = plainAbsolute(helmkit::wideToUtf8(verdict.folder));
    auto held = folder.empty() ? std::nullopt : helmkit::HeldFolder::open(folder.string());
    if (!held || held->identity() != verdict.mark.identity)
        return std::nullopt;
    return Place{std::move(*held), helmkit::utf8ToWide(folder.string()), false, verdict.placed};
}
