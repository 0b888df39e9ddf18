// GameUtil::folderRemoval: which folder a removal from the library may delete.

#include "utils/GameUtil.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <filesystem>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// Imported games lie one level deeper than catalogue games: LocalGame/<platform>/<id>.
constexpr const char* kLocalGameFolder = "LocalGame";

fs::path normalFolder(const fs::path& path)
{
    fs::path normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path())
        normal = normal.parent_path();
    return normal;
}

fs::path folderOf(const std::string& utf8)
{
    return normalFolder(fs::path(utf8));
}

// True when inner is outer itself or lies below it, by name.
bool within(const fs::path& inner, const fs::path& outer)
{
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
}

bool holdsAnotherRow(const fs::path& folder, const db::Game& game, const std::vector<db::Game>& rows)
{
    for (const db::Game& row : rows) {
        if (row.id == game.id)
            continue;
        if (!row.save_menu.empty() && within(folderOf(row.save_menu), folder))
            return true;
        for (const std::wstring& rom : GameUtil::getRomPaths(row)) {
            if (within(normalFolder(fs::path(helmkit::wideToUtf8(rom))), folder))
                return true;
        }
    }
    return false;
}

} // namespace

GameUtil::FolderRemoval GameUtil::folderRemoval(const db::Game& game, const std::vector<db::Game>& rows,
                                                const std::wstring& romPath)
{
    const fs::path base = normalFolder(fs::path(helmkit::wideToUtf8(romPath)));
    const fs::path folder = folderOf(game.save_menu);
    if (base.empty() || game.save_menu.empty())
        return FolderRemoval::KeepOutside;
    const fs::path relative = folder.lexically_relative(base);
    if (relative.empty() || *relative.begin() == ".." || *relative.begin() == ".")
        return within(base, folder) ? FolderRemoval::KeepShared : FolderRemoval::KeepOutside;
    // Links are followed: a link in the download folder may point anywhere.
    if (!helmkit::confinedPath(helmkit::utf8ToWide(base.string()), helmkit::utf8ToWide(relative.string())))
        return FolderRemoval::KeepOutside;
    const auto depth = std::distance(relative.begin(), relative.end());
    const auto ownDepth = *relative.begin() == kLocalGameFolder ? 3 : 2;
    if (depth < ownDepth || holdsAnotherRow(folder, game, rows))
        return FolderRemoval::KeepShared;
    return FolderRemoval::Delete;
}
