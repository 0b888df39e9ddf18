#include "main/Compatibility.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace {

// The two tables of the previous version's database that are taken over, with the
// columns that are used.
struct OldGameinfo {
    std::string Icon;
    std::string Size;
    std::string GameId;
    std::string GameName;
    std::string FilePath;
    std::string EmulatorId;
};

struct OldLocalGame {
    std::string FilePath;
    std::string EmulatorId;
};

} // namespace

namespace db::storage {

template <>
struct TableDefinition<OldGameinfo> {
    static const auto& table()
    {
        using R = OldGameinfo;
        static const Table t("Gameinfo",
            column("Icon", &R::Icon),
            column("Size", &R::Size),
            column("GameId", &R::GameId),
            column("GameName", &R::GameName),
            column("FilePath", &R::FilePath),
            column("EmulatorId", &R::EmulatorId));
        return t;
    }
};

template <>
struct TableDefinition<OldLocalGame> {
    static const auto& table()
    {
        using R = OldLocalGame;
        static const Table t("LocalGame",
            column("FilePath", &R::FilePath),
            column("EmulatorId", &R::EmulatorId));
        return t;
    }
};

} // namespace db::storage

namespace {

namespace fs = std::filesystem;

// The previous version's installer registered itself under this uninstall key.
const std::wstring uninstallEntry = L"{7C2E5B1A-3D4F-4A8B-9E61-0F2D8C7B5A93}_is1";
const std::wstring uninstallKey32On64 = L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::wstring uninstallKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

template <typename... Args>
void logLine(spdlog::level::level_enum level, fmt::format_string<Args...> format, Args&&... args)
{
    spdlog::log(spdlog::source_loc{__FILE__, __LINE__, "compatibility"}, level, format,
                std::forward<Args>(args)...);
}

// The installation folder from the uninstall entry, read from the 32-bit view: a
// 64-bit prefix keeps it under WOW6432Node, a 32-bit prefix has that view only.
// Without a previous installation, which is the usual case at every start until
// one is found, nothing is printed: the log line says it. The lookup runs before the
// first window at every start, so it reads the registry as the prefix's Wine server
// last saved it rather than asking a running server, which may take seconds or hang:
// an installation registered in the last half minute is found a start later.
long readInstallLocation(std::wstring& location)
{
    const long code =
        helmkit::regQuerySavedString(helmkit::RegistryRoot::LocalMachine, uninstallKey32On64 + uninstallEntry,
                                     L"InstallLocation", location);
    if (code != helmkit::kRegistryFileNotFound)
        return code;
    return helmkit::regQuerySavedString(helmkit::RegistryRoot::LocalMachine, uninstallKey + uninstallEntry,
                                        L"InstallLocation", location);
}

bool isAsciiLetter(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

// A path written by the previous version, a Windows program run under Wine: a
// drive path ("D:\Games") lies in the prefix's drive folder (dosdevices/d:, its
// link resolved); any other text is taken as a path of this system.
std::wstring hostPath(const std::wstring& windowsPath)
{
    const std::wstring path = helmkit::toNativeSeparators(windowsPath);
    const bool drivePath =
        path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == L':' && (path.size() == 2 || path[2] == L'/');
    if (!drivePath)
        return path;
    const wchar_t letter = static_cast<wchar_t>(path[0] | 0x20);
    const fs::path drive = fs::path(helmkit::wideToUtf8(helmkit::winePrefix() + L"/dosdevices/" + letter + L":"));
    const fs::path host = path.size() > 3 ? drive / helmkit::wideToUtf8(path.substr(3)) : drive;
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(host, ec);
    return helmkit::utf8ToWide((ec ? host : resolved).string());
}

// The whole text as a decimal number; throws std::invalid_argument otherwise.
template <typename T>
T parseDecimal(const std::string& text, const char* column)
{
    T value{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || stop != end)
        throw std::invalid_argument(fmt::format("{} is not a number: \"{}\"", column, text));
    return value;
}

std::string withoutTrailingSeparator(std::string path)
{
    if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

template <class Row>
std::vector<Row> readOldRows(const std::wstring& oldDbPath)
{
    db::storage::Storage old(helmkit::wideToUtf8(oldDbPath));
    return old.get_all<Row>();
}

// Catalogue games of the previous version become library rows; their ROM lists
// come from their folders. A row that cannot be taken over ends the block.
void migrateCatalogueGames(const std::wstring& oldDbPath)
{
    try {
        const auto rows = readOldRows<OldGameinfo>(oldDbPath);
        logLine(spdlog::level::info, "compatibility. Gameinfo {} items", rows.size());
        for (const auto& row : rows) {
            db::Game game;
            game.id = parseDecimal<uint64_t>(row.GameId, "GameId");
            game.icon = row.Icon;
            game.size = row.Size;
            game.name = row.GameName;
            game.save_menu = helmkit::wideToUtf8(
                hostPath(helmkit::utf8ToWide(withoutTrailingSeparator(row.FilePath))));
            game.emu_type = parseDecimal<int>(row.EmulatorId, "EmulatorId");
            game.type = 1;
            game.update_time = helmkit::unixTime();
            game.installed = false;
            game.lang = 0;
            GameUtil::scanRomFiles(game);
            DbUtil::storage()->replace(game);
        }
    } catch (const std::exception& e) {
        logLine(spdlog::level::warn, "compatibility. database fail. {}", e.what());
    }
}

// Games the user had imported into the previous version are imported again, as
// long as their files are still there.
void migrateLocalGames(const std::wstring& oldDbPath, const GameUtil::ImportTarget& target)
{
    try {
        std::vector<std::pair<std::wstring, std::string>> games; // file, platform text
        for (const auto& row : readOldRows<OldLocalGame>(oldDbPath)) {
            std::wstring file = hostPath(helmkit::utf8ToWide(row.FilePath));
            if (helmkit::exists(file))
                games.emplace_back(std::move(file), row.EmulatorId);
        }
        logLine(spdlog::level::info, "compatibility. LocalGame {} items", games.size());
        for (const auto& [file, platform] : games)
            GameUtil::importGame({file}, parseDecimal<int>(platform, "EmulatorId"), 0, target);
    } catch (const std::exception& e) {
        logLine(spdlog::level::warn, "compatibility. database fail. {}", e.what());
    }
}

} // namespace

void compatibility(const MigrationTarget& target)
{
    logLine(spdlog::level::info, "compatibility...");
    Config& config = target.config;
    if (!config.FirstRun) {
        logLine(spdlog::level::info, "compatibility ok");
        return;
    }

    std::wstring location;
    if (const long code = readInstallLocation(location); code != 0) {
        logLine(spdlog::level::info, "compatibility. queryValue fail. {}", code);
        return;
    }
    logLine(spdlog::level::info, "compatibility. last version install location: {}", location);

    {
        std::lock_guard lock(config.mutex);
        const std::wstring configPath = config.file;
        helmkit::copyPath(hostPath(location + L"orvane.cfg"), configPath, true);
        config.load(configPath);
        if (!config.RomPath.empty() && config.RomPath.back() == L'\\')
            config.RomPath.pop_back();
        config.RomPath = hostPath(config.RomPath);
        // From here on the migration never runs again, whatever happens below.
        config.FirstRun = false;
        config.save();
    }

    const std::wstring oldDbPath = hostPath(location + L"database\\orvane.db");
    if (!helmkit::exists(oldDbPath)) {
        logLine(spdlog::level::warn, "compatibility. dbPath not exist");
        return;
    }
    try {
        DbUtil::init(target.libraryDbPath);
    } catch (const std::exception& e) {
        // The start-up opens the library again and tells the user why it cannot.
        logLine(spdlog::level::warn, "compatibility. database fail. {}", e.what());
        return;
    }
    migrateCatalogueGames(oldDbPath);
    migrateLocalGames(oldDbPath, GameUtil::ImportTarget{config.localGamePath(), target.showError});
    logLine(spdlog::level::info, "compatibility. success");
}

void compatibility()
{
    compatibility(MigrationTarget{*OvUtil::config, helmkit::joinPath(OvUtil::dataDir, L"orvane.db"),
                                  [](const QString& text) { AppUtil2::error(text); }});
}
