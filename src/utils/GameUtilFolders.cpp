// GameUtil::folderRemoval: which folder a removal from the library may delete.

#include "utils/GameUtil.h"

#include "utils/EmuType.h"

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
    const fs::path relative = inner.lexically_relative(outer);
    return !inner.empty() && !relative.empty() && *relative.begin() != "..";
}

bool strictlyWithin(const fs::path& inner, const fs::path& outer)
{
    return within(inner, outer) && inner != outer;
}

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
    return game.type != 2 || platformFolder.parent_path().filename() == kLocalGameFolder;
}

// The download folder the game's files went to, as its row records it: the folder
// two levels above save_menu (<download folder>/<platform>/<id>). Empty unless
// save_menu is written plainly (no "." or "..") and named as the game's own.
fs::path recordedDownloadFolder(const db::Game& game)
{
    fs::path folder(game.save_menu);
    if (folder.has_relative_path() && folder.filename().empty())
        folder = folder.parent_path();
    if (!folder.is_absolute() || folder != folder.lexically_normal() || !namedAsOwn(folder, game))
        return {};
    return resolved(folder.parent_path().parent_path().string());
}

} // namespace

GameUtil::FolderVerdict GameUtil::folderRemoval(const db::Game& game, const std::vector<db::Game>& rows,
                                                const std::wstring& romPath, bool downloadedByTheProgram)
{
    if (game.save_menu.empty())
        return {};
    const fs::path folder = resolved(game.save_menu);
    std::vector<fs::path> bases{resolved(romPath)};
    if (downloadedByTheProgram)
        bases.push_back(recordedDownloadFolder(game));
    std::erase_if(bases, [](const fs::path& base) { return base.empty(); });
    const auto any = [&bases](const auto& holds) { return std::any_of(bases.begin(), bases.end(), holds); };
    FolderVerdict verdict{FolderRemoval::KeepOutside, helmkit::utf8ToWide(folder.string())};
    if (folder.empty() || !any([&folder](const fs::path& base) { return strictlyWithin(folder, base); }))
        verdict.removal = any([&folder](const fs::path& base) { return within(base, folder); })
            ? FolderRemoval::KeepShared
            : FolderRemoval::KeepOutside;
    else if (holdsAnotherRow(folder, game, rows))
        verdict.removal = FolderRemoval::KeepShared;
    else if (!namedAsOwn(folder, game))
        verdict.removal = FolderRemoval::KeepNotOwn;
    else
        verdict.removal = FolderRemoval::Delete;
    return verdict;
}
