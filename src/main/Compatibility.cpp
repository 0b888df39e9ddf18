#include "main/Compatibility.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/Minidmp.h>
#include <helmkit/files.h>
#include <helmkit/input_file.h>
#include <helmkit/paths.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>
#include <helmkit/timeutil.h>

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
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

// The previous version's settings file is a few KiB.
constexpr std::uint64_t kMaxSettingsBytes = 4u << 20;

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

// What the lookup found: the installation folder, or the registry's code and, when
// its file could not be read, which it was and why.
struct Lookup {
    long code = 0;
    std::wstring location;
    std::string readFailure;
};

// The installation folder from the uninstall entry, read from the 32-bit view: a
// 64-bit prefix keeps it under WOW6432Node, a 32-bit prefix has that view only.
// Without a previous installation, which is the usual case at every start until
// one is found, nothing is printed: the log line says it. The registry is read as
// the prefix's Wine server last saved it rather than asking a running server, which
// may take seconds or hang: an installation registered in the last half minute is
// found a start later. Any thread.
Lookup lookUpInstallLocation()
{
    Lookup found;
    found.code = helmkit::regQuerySavedString(helmkit::RegistryRoot::LocalMachine, uninstallKey32On64 + uninstallEntry,
                                              L"InstallLocation", found.location, &found.readFailure);
    if (found.code != helmkit::kRegistryFileNotFound)
        return found;
    found.code = helmkit::regQuerySavedString(helmkit::RegistryRoot::LocalMachine, uninstallKey + uninstallEntry,
                                              L"InstallLocation", found.location, &found.readFailure);
    return found;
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

// The previous version's settings file in place of ours, read again. Only a regular
// file of a settings file's size is taken: anything else leaves ours, with a warning.
void takeOverSettings(Config& config, const std::wstring& location)
{
    std::lock_guard lock(config.mutex);
    // What the running program recorded of its caches, the service it met and the
    // account it may have registered meanwhile describes this installation.
    const std::wstring interiorVersion = config.LastInteriorVersion;
    const std::wstring serviceUrls = config.LastServiceUrls;
    const std::wstring uid = config.Uid;
    const std::wstring ticket = config.Ticket;

    const std::wstring configPath = config.file;
    const std::wstring oldSettings = hostPath(location + L"orvane.cfg");
    if (const helmkit::InputFile old(oldSettings, kMaxSettingsBytes); old.isOpen())
        helmkit::copyPath(oldSettings, configPath, true);
    else if (old.failure() != helmkit::ReadFailure::Missing)
        logLine(spdlog::level::warn, "compatibility. cannot read {}: {}", oldSettings, old.failureText());
    config.load(configPath);
    if (!config.RomPath.empty() && config.RomPath.back() == L'\\')
        config.RomPath.pop_back();
    config.RomPath = hostPath(config.RomPath);
    config.LastInteriorVersion = interiorVersion;
    config.LastServiceUrls = serviceUrls;
    if (config.Uid.empty() || config.Ticket.empty()) {
        config.Uid = uid;
        config.Ticket = ticket;
    }
    // From here on the migration never runs again, whatever happens below.
    config.FirstRun = false;
    config.save();
}

// The games of the previous version's database; true when it was read. A file that
// is no database file (a folder, a FIFO) is not opened.
bool takeOverGames(const std::wstring& location, const MigrationTarget& target)
{
    const std::wstring oldDbPath = hostPath(location + L"database\\orvane.db");
    if (!helmkit::exists(oldDbPath)) {
        logLine(spdlog::level::warn, "compatibility. dbPath not exist");
        return false;
    }
    if (const helmkit::InputFile old(oldDbPath, std::numeric_limits<std::uint64_t>::max()); !old.isOpen()) {
        logLine(spdlog::level::warn, "compatibility. database fail. {}: {}", oldDbPath, old.failureText());
        return false;
    }
    try {
        // The start-up opened the library before the event loop ran.
        if (DbUtil::path() != target.libraryDbPath)
            DbUtil::init(target.libraryDbPath);
    } catch (const std::exception& e) {
        // The start-up opens the library again and tells the user why it cannot.
        logLine(spdlog::level::warn, "compatibility. database fail. {}", e.what());
        return false;
    }
    migrateCatalogueGames(oldDbPath);
    migrateLocalGames(oldDbPath, GameUtil::ImportTarget{target.config.localGamePath(), target.showError});
    logLine(spdlog::level::info, "compatibility. success");
    return true;
}

} // namespace

// The object the lookup tells what it found, while it lives: its destructor takes it
// away under the lock, so that the thread never posts to an object being destroyed.
struct PreviousVersionMigration::LookupReceiver {
    std::mutex mutex;
    PreviousVersionMigration* migration = nullptr;
};

PreviousVersionMigration::PreviousVersionMigration(MigrationTarget target, QObject* parent)
    : QObject(parent), target_(std::move(target))
{
    logLine(spdlog::level::info, "compatibility...");
    bool firstRun = false;
    {
        std::lock_guard lock(target_.config.mutex);
        firstRun = target_.config.FirstRun;
    }
    if (!firstRun) {
        logLine(spdlog::level::info, "compatibility ok");
        finished_ = true;
        return;
    }
    // Nothing waits for the thread; it posts what it found while the object lives, and
    // Qt drops what it posted when the object goes before its loop ran.
    receiver_ = std::make_shared<LookupReceiver>();
    receiver_->migration = this;
    const auto lookUp = [receiver = receiver_] {
        const Lookup found = lookUpInstallLocation();
        std::lock_guard lock(receiver->mutex);
        PreviousVersionMigration* const self = receiver->migration;
        if (!self)
            return;
        QMetaObject::invokeMethod(self, [self, found] {
            if (found.code != 0) {
                if (!found.readFailure.empty())
                    logLine(spdlog::level::warn, "compatibility. cannot read the registry file {}", found.readFailure);
                logLine(spdlog::level::info, "compatibility. queryValue fail. {}", found.code);
                self->finish();
                return;
            }
            self->takeOver(found.location);
        }, Qt::QueuedConnection);
    };
    try {
        std::thread(helmkit::withCrashStack(lookUp)).detach();
    } catch (const std::system_error& e) {
        logLine(spdlog::level::warn, "compatibility. no thread for the lookup: {}", e.what());
        finished_ = true;
    }
}

PreviousVersionMigration::~PreviousVersionMigration()
{
    if (!receiver_)
        return;
    std::lock_guard lock(receiver_->mutex);
    receiver_->migration = nullptr;
}

void PreviousVersionMigration::takeOver(const std::wstring& location)
{
    logLine(spdlog::level::info, "compatibility. last version install location: {}", location);
    takeOverSettings(target_.config, location);
    // The games on a pool thread, since an import copies the game's files; the pool
    // ends before the settings record does. Its end is told on the GUI thread, where
    // the object may be gone by then.
    QPointer<PreviousVersionMigration> self(this);
    QThreadPool* pool = OvUtil::threadPool ? OvUtil::threadPool : QThreadPool::globalInstance();
    pool->start(helmkit::withCrashStack([self, location, target = target_] {
        const bool added = takeOverGames(location, target);
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, added] {
            if (!self)
                return;
            if (added)
                emit self->gamesAdded();
            self->finish();
        }, Qt::QueuedConnection);
    }));
}

void PreviousVersionMigration::finish()
{
    finished_ = true;
    emit finished();
}
