#include "utils/GameUtil.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/OvUtil.h"
#include "utils/OwnFiles.h"
#include "utils/SpdlogUtil.h"
#include "utils/SystemErrors.h"

#include <helmkit/files.h>
#include <helmkit/own_folder.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace {

namespace fs = std::filesystem;

const std::unordered_map<int, std::vector<std::wstring>>& romExtensionTable()
{
    static const std::unordered_map<int, std::vector<std::wstring>> table{
        {PS, {L"ISO", L"IMG", L"BIN", L"PBP"}},
        {GBA, {L"GBA", L"AGB", L"BIN", L"ELF", L"MB", L"ZIP", L"7Z", L"Z", L"GZ", L"GB", L"DMG", L"SGB"}},
        {SFC, {L"SMC", L"SFC", L"ZIP", L"7Z", L"RAR", L"GZ", L"SNES"}},
        {MD, {L"SMS", L"SG", L"SC", L"MV", L"ZIP", L"GG", L"BIN", L"GEN", L"SMD", L"MD"}},
        {GBC, {L"GBC", L"CGB", L"ZIP", L"7Z", L"Z", L"GZ", L"GB", L"DMG", L"SGB"}},
        {FC, {L"NES", L"NSF", L"FDS", L"UNF", L"ZIP", L"RAR", L"7Z", L"GZ"}},
        {NDS, {L"NDS", L"DS", L"GBA", L"SRL", L"ZIP", L"7Z", L"RAR", L"GZ"}},
        {PSP, {L"ISO", L"CSO", L"PBP", L"ELF", L"PRX"}},
        {N64, {L"ZIP", L"N64", L"ROM", L"USA", L"JAP", L"PAL", L"BIN", L"V64"}},
        {WSC, {L"WS", L"WSC", L"ZIP"}},
        {DC, {L"CDI", L"MDS", L"NRG", L"GDI", L"CHD"}},
        {PC, {L"EXE"}},
        {WII, {L"ELF", L"DOL", L"GCM", L"ISO", L"WBFS", L"CISO", L"GCZ", L"WAD"}},
        {PS2, {L"ISO", L"MDF", L"NRG", L"BIN", L"IMG", L"DUMP", L"GZ", L"CSO"}},
        {PCE, {L"ZIP", L"PCE", L"HES"}},
    };
    return table;
}

// Where the directory entries of files lie, as the file system reaches them: their
// folder resolved (links followed, each ".." where it stands) and their own name,
// so that a link keeps being the link. Resolving a path takes a look at each of its
// components: each folder is resolved once, however many files it holds.
class EntryLocations {
public:
    // Empty when the folder cannot be resolved.
    fs::path of(const std::wstring& path)
    {
        const std::wstring parent = helmkit::parentPath(path);
        auto [known, added] = folders.try_emplace(parent);
        if (added)
            known->second = helmkit::wideToUtf8(helmkit::resolvedPath(parent.empty() ? L"." : parent));
        if (known->second.empty())
            return {};
        return known->second / helmkit::wideToUtf8(helmkit::fileName(path));
    }

private:
    std::unordered_map<std::wstring, fs::path> folders;
};

// True when the entry lies below the resolved folder, compared component by
// component (so that a sibling folder whose name merely begins with the same text
// does not count).
bool liesBelow(const fs::path& entry, const fs::path& folder)
{
    if (entry.empty() || folder.empty())
        return false;
    const auto [inFolder, inPath] = std::mismatch(folder.begin(), folder.end(), entry.begin(), entry.end());
    return inFolder == folder.end() && inPath != entry.end();
}

// True when both name the same existing file.
bool sameFile(const std::wstring& a, const std::wstring& b)
{
    std::error_code ec;
    return fs::equivalent(fs::path(helmkit::wideToUtf8(a)), fs::path(helmkit::wideToUtf8(b)), ec);
}

// True when the path itself is a symbolic link.
bool isLink(const std::wstring& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::path(helmkit::wideToUtf8(path)), ec);
}

std::wstring localGameFolder(const std::wstring& localGamePath, int type, uint64_t id)
{
    const std::wstring platform = helmkit::utf8ToWide(std::string(emuTypeName(type)));
    return helmkit::joinPath(helmkit::joinPath(localGamePath, platform),
                             helmkit::utf8ToWide(fmt::format("{:07}", id)));
}

// The upper-case extension of a file name: after its last dot (not a leading one);
// empty without one. A ':' is an ordinary character of a name here ("Mega: Con.nes"),
// and Wine opens such files too.
std::string_view upperExtensionOf(std::string_view name, std::string& upper)
{
    const auto dot = name.rfind('.');
    upper.clear();
    if (name == "." || name == ".." || dot == std::string_view::npos || dot == 0)
        return upper;
    for (const char c : name.substr(dot + 1))
        upper.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    return upper;
}

// The file names that carry a ROM extension of the platform, in their order.
std::vector<std::string> romNames(const std::vector<std::string>& fileNames, int type)
{
    std::vector<std::string> extensions;
    for (const std::wstring& extension : GameUtil::getRomExtensions(type))
        extensions.push_back(helmkit::wideToUtf8(extension));
    std::vector<std::string> names;
    std::string upper;
    for (const std::string& name : fileNames) {
        if (std::find(extensions.begin(), extensions.end(), upperExtensionOf(name, upper)) == extensions.end())
            continue;
        // The library names its files in UTF-8, and the program reaches a file only
        // through that name: a name in another encoding is left out.
        if (helmkit::wideToUtf8(helmkit::utf8ToWide(name)) != name) {
            SPDLOG_WARN("ROM file name is not UTF-8, left out: {}", helmkit::wideToUtf8(helmkit::utf8ToWide(name)));
            continue;
        }
        names.push_back(name);
    }
    return names;
}

} // namespace

std::vector<std::wstring> GameUtil::getRomExtensions(int type)
{
    const auto& table = romExtensionTable();
    const auto it = table.find(type);
    return it != table.end() ? it->second : std::vector<std::wstring>{L"ZIP"};
}

std::vector<std::string> GameUtil::filterRomFiles(const std::vector<std::wstring>& paths, int type)
{
    std::vector<std::string> existing;
    for (const std::wstring& path : paths) {
        if (helmkit::exists(path))
            existing.push_back(helmkit::wideToUtf8(helmkit::fileName(path)));
    }
    return romNames(existing, type);
}

bool GameUtil::scanRomFiles(db::Game& game)
{
    if (!game.filenames.empty() || game.id == 0)
        return false;
    // One listing of names straight from the folder: a library scan runs this for
    // every game.
    const auto files = helmkit::listFileNames(game.save_menu);
    const auto roms = romNames(files, game.emu_type);
    game.filenames.insert(game.filenames.end(), roms.begin(), roms.end());
    return !files.empty();
}

std::vector<std::wstring> GameUtil::getRomPaths(const db::Game& game)
{
    const std::wstring folder = helmkit::utf8ToWide(game.save_menu);
    std::vector<std::wstring> paths;
    paths.reserve(game.filenames.size());
    for (const auto& name : game.filenames)
        paths.push_back(helmkit::joinPath(folder, helmkit::utf8ToWide(name)));
    return paths;
}

bool GameUtil::romFileFound(const std::wstring& path)
{
    return helmkit::presence(path) == helmkit::Presence::Present;
}

std::vector<std::wstring> GameUtil::missingRomPaths(const db::Game& game)
{
    std::vector<std::wstring> missing = getRomPaths(game);
    missing.erase(std::remove_if(missing.begin(), missing.end(), romFileFound), missing.end());
    return missing;
}

std::wstring GameUtil::getGameFileName(const db::Game& game)
{
    if (game.emu_type == MAME || game.emu_type == ARCADE || game.emu_type == MAMEPlus) {
        if (helmkit::isPlainName(game.archiveName))
            return helmkit::utf8ToWide(game.archiveName);
        SPDLOG_WARN("game {} has no usable archive name: \"{}\"", game.id, game.archiveName);
    }
    return std::to_wstring(game.id) + L".zip";
}

std::optional<db::Game> GameUtil::placeImport(const std::vector<std::wstring>& files, int type, uint64_t id,
                                              const ImportTarget& target)
{
    const auto roms = filterRomFiles(files, type);
    if (roms.empty()) {
        target.showError(tr("不存在游戏文件"));
        return std::nullopt;
    }
    if (id == 0)
        id = DbUtil::getMaxLocalGameId() + 1;
    if (id > lastLocalGameId) {
        target.showError(tr("本地游戏数量已达上限"));
        return std::nullopt;
    }

    const std::wstring folder = localGameFolder(target.localGamePath, type, id);
    const fs::path localTree = helmkit::wideToUtf8(helmkit::resolvedPath(target.localGamePath));
    db::Game game;
    game.id = id;
    game.save_menu = helmkit::wideToUtf8(folder);
    EntryLocations locations;
    uint64_t totalBytes = 0;
    bool placeFailed = false;
    bool claimed = false;
    bool movedIn = false;
    std::vector<std::string> copied;
    for (const auto& path : files) {
        if (!helmkit::exists(path))
            continue;
        const std::wstring name = helmkit::fileName(path);
        // The mark of a folder the program made is no file of the game's.
        if (name == helmkit::utf8ToWide(helmkit::kFolderMarkName))
            continue;
        totalBytes += helmkit::fileSize(path);
        const std::wstring dest = helmkit::joinPath(folder, name);
        if (sameFile(path, dest))
            continue;
        claimed = claimed || OwnFiles::claimFolder(game);
        // A file already inside the local-game tree is moved, not duplicated: on one
        // file system a rename, which needs no room and cannot stop half way. Judged
        // and moved on the entry the file system reaches, so that a file the tree
        // only links to is copied and stays where it is.
        const fs::path entry = locations.of(path);
        const bool inTree = liesBelow(entry, localTree);
        int error = 0;
        if (inTree && !isLink(path)) {
            if (!helmkit::renamePath(helmkit::utf8ToWide(entry.string()), dest, &error)) {
                target.showError(tr("无法移动文件（%3）：%1 → %2")
                                     .arg(QString::fromStdWString(path), QString::fromStdWString(folder),
                                          copyFailureWords(path, error)));
                placeFailed = true;
            }
            movedIn = true;
            continue;
        }
        if (!helmkit::copyPath(path, dest, true, &error)) {
            target.showError(tr("无法复制文件（%3）：%1 → %2")
                                 .arg(QString::fromStdWString(path), QString::fromStdWString(folder),
                                      copyFailureWords(path, error)));
            placeFailed = true;
            continue;
        }
        copied.push_back(helmkit::wideToUtf8(name));
        // A link inside the tree was copied with what it points to; the link goes.
        if (inTree)
            helmkit::removePath(helmkit::utf8ToWide(entry.string()));
    }
    if (placeFailed)
        return std::nullopt;

    game.icon = ":/icon/orvane.png";
    game.size = fmt::format("{:.2f}", static_cast<double>(totalBytes) / 1024 / 1024);
    game.name = helmkit::wideToUtf8(helmkit::baseName(helmkit::utf8ToWide(roms.front())));
    game.filenames = roms;
    game.emu_type = type;
    game.type = 2;
    game.update_time = helmkit::unixTime();
    game.installed = true;
    game.lang = 0;
    // The copies are the program's; files moved in stay the user's, and with them
    // in it a folder the program made is its own no more than what it placed there.
    if (movedIn)
        OwnFiles::shareFolder(game);
    OwnFiles::notePlaced(game, copied);
    return game;
}

bool GameUtil::importGame(const std::vector<std::wstring>& files, int type, uint64_t id,
                          const ImportTarget& target)
{
    const auto game = placeImport(files, type, id, target);
    if (!game)
        return false;
    DbUtil::storage()->replace(*game);
    return true;
}

bool GameUtil::importGame(const std::vector<std::wstring>& files, int type, uint64_t id)
{
    const ImportTarget target{OvUtil::config->localGamePath(), [](const QString& text) { AppUtil2::error(text); }};
    return importGame(files, type, id, target);
}
