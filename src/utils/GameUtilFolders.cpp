// GameUtil::folderRemoval: which folder a removal from the library may delete.

#include "utils/GameUtil.h"

#include "utils/EmuType.h"

#include <helmkit/files.h>
#include <helmkit/own_folder.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Imported games lie in LocalGame/<platform>/<id>.
constexpr const char* kLocalGameFolder = "LocalGame";

// The containment tests below compare paths passed through helmkit::resolvedPath, held as UTF-8
// fs::path.
fs::path resolved(const std::wstring& path)
{
    return fs::path(helmkit::wideToUtf8(helmkit::resolvedPath(path)));
}

fs::path resolved(const std::string& utf8)
{
    return resolved(helmkit::utf8ToWide(utf8));
}

// True when inner is outer itself or lies below it, both resolved.
bool within(const fs::path& inner, const fs::path& outer)
{
    // For an outer of /r/NES/42: an inner of /r/NES/42/a.nes gives a.nes, true; an inner equal to
    // outer gives ".", true; /r/NES/7 gives ../7, false; with no common root the result is empty,
    // false.
    const fs::path relative = inner.lexically_relative(outer);
    return !inner.empty() && !relative.empty() && *relative.begin() != "..";
}

// True when another row (rows with the game's id are skipped) keeps its save_menu or a ROM file
// inside folder.
bool holdsAnotherRow(const fs::path& folder, const db::Game& game, const std::vector<db::Game>& rows)
{
    for (const db::Game& row : rows) {
        if (row.id == game.id)
            continue;
        if (!row.save_menu.empty() && within(resolved(row.save_menu), folder))
            return true;
        for (const std::wstring& rom : GameUtil::getRomPaths(row)) {
            if (within(resolved(rom), folder))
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
    // Trailing characters ("42a") and overflow fail. Leading zeros pass, so a padded name like
    // 0000042 names id 42.
    const auto [stop, error] = std::from_chars(name.data(), end, value);
    return !name.empty() && error == std::errc() && stop == end && value == id;
}

// The game's own folder is <platform>/<id>, below LocalGame for an imported game.
bool namedAsOwn(const fs::path& folder, const db::Game& game)
{
    const std::string_view platform = emuTypeName(game.emu_type);
    const fs::path platformFolder = folder.parent_path();
    if (platform.empty() || !namesId(folder.filename().string(), game.id) || platformFolder.filename() != platform)
        return false;
    // For type 2, the platform folder must also lie directly in LocalGame.
    return game.type != 2 || platformFolder.parent_path().filename() == kLocalGameFolder;
}

// save_menu as written, without a trailing separator, when it is written plainly
// (absolute, no "." or "..") and named as the game's own folder; empty otherwise.
fs::path plainOwnFolder(const db::Game& game)
{
    fs::path folder(game.save_menu);
    // "/r/NES/42/" becomes "/r/NES/42"; the root alone has no relative path and stays as it is.
    if (folder.has_relative_path() && folder.filename().empty())
        folder = folder.parent_path();
    // The lexically_normal test rejects spellings like /r/NES/../NES/42.
    if (!folder.is_absolute() || folder != folder.lexically_normal() || !namedAsOwn(folder, game))
        return {};
    return folder;
}

helmkit::FolderIdentity recordedIdentity(const db::Game& game)
{
    return {static_cast<uint64_t>(game.folder_device), static_cast<uint64_t>(game.folder_inode), game.folder_born};
}

} // namespace

// An identity that cannot be read is stored as zeros.
void GameUtil::recordFolderMade(db::Game& game)
{
    const auto identity = helmkit::folderIdentity(helmkit::utf8ToWide(game.save_menu));
    game.folder_made = 1;
    game.folder_device = identity ? static_cast<int64_t>(identity->device) : 0;
    game.folder_inode = identity ? static_cast<int64_t>(identity->inode) : 0;
    game.folder_born = identity ? identity->born : 0;
}

bool GameUtil::adoptFolder(db::Game& game)
{
    // Only a row still at -1 is decided; true means the row changed.
    if (game.folder_made != -1)
        return false;
    if (plainOwnFolder(game).empty()) {
        game.folder_made = 0;
        game.folder_device = game.folder_inode = game.folder_born = 0;
    } else {
        recordFolderMade(game);
    }
    return true;
}

GameUtil::FolderVerdict GameUtil::folderRemoval(const db::Game& game, const std::vector<db::Game>& rows,
                                                const std::wstring& romPath)
{
    if (game.save_menu.empty())
        return {};
    // Adopted on a copy, leaving the caller's row as it is; a -1 row with a plain own folder has
    // its identity read just now.
    db::Game row = game;
    adoptFolder(row);
    const std::wstring path = helmkit::utf8ToWide(row.save_menu);
    // An absent or unreachable folder ends the verdict here, with the unresolved path and no
    // identity.
    switch (helmkit::presence(path)) {
    case helmkit::Presence::Absent:
        return {FolderRemoval::Gone, path, {}};
    case helmkit::Presence::Unreachable:
        return {FolderRemoval::Unreachable, path, {}};
    case helmkit::Presence::Present:
        break;
    }
    const fs::path folder = resolved(path);
    FolderVerdict verdict{FolderRemoval::KeepNotMade, helmkit::utf8ToWide(folder.string()), recordedIdentity(row)};
    const fs::path downloadFolder = resolved(romPath);
    // The checks run in order, so a shared folder is kept even when it is the game's own and was
    // made. Shared means another row's files or the download folder lie inside. Own is checked
    // both as stored and as resolved. After that, folder_made must be 1, and the recorded identity
    // must be non-default and equal to the folder's identity now.
    if (folder.empty() || holdsAnotherRow(folder, row, rows) || (!downloadFolder.empty() && within(downloadFolder, folder)))
        verdict.removal = FolderRemoval::KeepShared;
    else if (plainOwnFolder(row).empty() || !namedAsOwn(folder, row))
        verdict.removal = FolderRemoval::KeepNotOwn;
    else if (row.folder_made != 1)
        verdict.removal = FolderRemoval::KeepNotMade;
    else if (verdict.identity == helmkit::FolderIdentity{} || helmkit::folderIdentity(verdict.folder) != verdict.identity)
        verdict.removal = FolderRemoval::KeepReplaced;
    else
        verdict.removal = FolderRemoval::Delete;
    return verdict;
}
