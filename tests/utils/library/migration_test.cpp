/*
 * Tests taking over a previous installation found in an emulated Windows prefix under an isolated
 * home. The fixture builds the prefix's drive_c and its c: drive link. Each case then writes a
 * registry file holding the uninstall entry, the old settings and the old two-table database as
 * needed. migrate runs PreviousVersionMigration with the fixture's Config, a new database path and
 * a toast collector, and waits for it to finish. Checks read the captured log, the settings file
 * as the next start loads it, the new database and the toasts. The files a case means to be found
 * must exist before migrate runs.
 */
#include "main/Compatibility.h"

#include "db/DbUtil.h"
#include "db/storage/Connection.h"
#include "utils/Config.h"

#include "support/isolated_home.h"
#include "support/hostile_files.h"
#include "support/log_capture.h"
#include "support/wait.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The subkey written under Uninstall; the cases that expect a found installation rely on it
// matching the entry the migration looks up.
const std::string uninstallEntry = "{7C2E5B1A-3D4F-4A8B-9E61-0F2D8C7B5A93}_is1";

// The previous version lives in the Wine prefix at C:\Program Files (x86)\Orvane\,
// its games under C:\Games.
class MigrationTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        // home() and dataHome() come from the isolated home, so its setup must run before anything
        // below uses them.
        IsolatedHome::SetUp();
        fs::create_directories(prefix() / "drive_c");
        fs::create_directories(prefix() / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix() / "dosdevices/c:");
        fs::create_directories(dataDir());
        // The Config points at the data folder's settings file but is not saved here; the
        // no-installation case checks that the file is still absent afterwards.
        config_ = std::make_unique<Config>(helmkit::utf8ToWide((dataDir() / "orvane.cfg").string()));
        // The "%v" pattern keeps the bare message, so whole log lines can be compared exactly.
        log_ = std::make_unique<testsupport::LogCapture>("%v");
    }

    void TearDown() override
    {
        log_.reset();
        IsolatedHome::TearDown();
    }

    fs::path prefix() const { return home() / ".wine"; }
    // canonical requires drive_c to exist and resolves any links above it, so expected paths match
    // the resolved paths the migration stores and logs.
    fs::path driveC() const { return fs::canonical(prefix() / "drive_c"); }
    fs::path installDir() const { return prefix() / "drive_c/Program Files (x86)/Orvane"; }
    fs::path dataDir() const { return dataHome() / "Orvane"; }
    fs::path settingsFile() const { return dataDir() / "orvane.cfg"; }

    // The uninstall entry in a 64-bit prefix (under WOW6432Node) or a 32-bit one.
    void registerPreviousVersion(bool win64 = true) const
    {
        // Each doubled backslash pair in the source becomes a doubled backslash in the file, the
        // escaped key separator that registry file uses.
        const std::string key = std::string(win64 ? "Software\\\\Wow6432Node\\\\" : "Software\\\\")
            + "Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\" + uninstallEntry;
        // The #arch line and the WOW6432Node part go together: win64 with the WOW6432Node key,
        // win32 without it. InstallLocation leads through the c: link to installDir().
        writeFile(prefix() / "system.reg",
                  "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch="
                      + std::string(win64 ? "win64" : "win32") + "\n\n[" + key
                      + "] 1700000000\n\"InstallLocation\"=\"C:\\\\Program Files (x86)\\\\Orvane\\\\\"\n");
    }

    void writeOldSettings() const
    {
        // CRLF line endings and a RomPath ending in a backslash, as the old settings file holds
        // them. The takeover case expects RomPath under driveC(), W kept at 1000 and FirstRun
        // cleared in the result.
        writeFile(installDir() / "orvane.cfg", "[Set]\r\nRomPath=C:\\Games\\\r\nW=1000\r\nFirstRun=1\r\n");
    }

    // The previous version's database with its two tables as that version made them.
    std::unique_ptr<db::storage::Connection> oldDatabase() const
    {
        fs::create_directories(installDir() / "database");
        auto old = std::make_unique<db::storage::Connection>((installDir() / "database/orvane.db").string());
        // Column order matters, because the insert helpers below fill rows by position.
        old->execute("CREATE TABLE Gameinfo (Id INTEGER PRIMARY KEY, Icon TEXT, Size TEXT, GameId TEXT, "
                    "GameName TEXT, EmulatorShortName TEXT, CategoryShortName TEXT, IsPlay TEXT, IsPK TEXT, "
                    "FilePath TEXT, FileName TEXT, EmulatorId TEXT, CategoryId TEXT, PlayUrl TEXT)");
        old->execute("CREATE TABLE LocalGame (Id INTEGER PRIMARY KEY, GameName TEXT, Icon TEXT, Size TEXT, "
                    "EmulatorShortName TEXT, IsPlay TEXT, FilePath TEXT, FileName TEXT, EmulatorId TEXT, "
                    "PlayUrl TEXT)");
        return old;
    }

    static void addGameinfo(db::storage::Connection& old, int id, const std::string& gameId,
                            const std::string& filePath, const std::string& emulatorId)
    {
        // Positional values: icon built from gameId, size 1.25, the name, short emulator and
        // category names, play and PK flags, FilePath, file name x.zip, emulatorId, category 1 and
        // an empty play URL. Each argument goes between single quotes, so the test values contain
        // none.
        old.execute("INSERT INTO Gameinfo VALUES (" + std::to_string(id) + ", 'http://127.0.0.1/" + gameId
                    + ".png', '1.25', '" + gameId + "', '魂斗罗', 'FC', 'ACT', '0', '0', '" + filePath
                    + "', 'x.zip', '" + emulatorId + "', '1', '')");
    }

    static void addLocalGame(db::storage::Connection& old, int id, const std::string& filePath,
                             const std::string& emulatorId)
    {
        // Positional values for LocalGame: name g, empty icon, size 1, FC, not played, FilePath,
        // file name g.nes, emulatorId and an empty play URL.
        old.execute("INSERT INTO LocalGame VALUES (" + std::to_string(id) + ", 'g', '', '1', 'FC', '0', '"
                    + filePath + "', 'g.nes', '" + emulatorId + "', '')");
    }

    static void writeFile(const fs::path& path, const std::string& bytes)
    {
        fs::create_directories(path.parent_path());
        // Binary mode writes the CRLF endings of the old settings unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs the migration as the start does and waits for its end.
    void migrate()
    {
        // The migration finishes on its own after construction, so it is kept alive here until
        // isFinished. If waitFor gives up, the ASSERT leaves only migrate and the test goes on.
        PreviousVersionMigration migration(MigrationTarget{
            *config_, helmkit::utf8ToWide((dataDir() / "orvane.db").string()),
            [this](const QString& text) { toasts_ << text; }});
        ASSERT_TRUE(testsupport::waitFor([&migration] { return migration.isFinished(); }));
    }

    // What the log says of one run of the migration.
    std::string migrateAndLog()
    {
        // Remembers the log length so only this run's lines come back; the hostile-file loop runs
        // the migration several times into one capture.
        const std::size_t before = log().size();
        migrate();
        return log().substr(before);
    }

    // The settings as the next start reads them.
    std::unique_ptr<Config> storedSettings() const
    {
        // A new Config read from disk shows what was saved, not what config_ holds in memory.
        return std::make_unique<Config>(helmkit::utf8ToWide(settingsFile().string()));
    }

    std::string log() const { return log_->text(); }

    std::unique_ptr<Config> config_;
    QStringList toasts_;

private:
    std::unique_ptr<testsupport::LogCapture> log_;
};

TEST_F(MigrationTest, DoesNothingOnceFirstRunIsCleared)
{
    registerPreviousVersion();
    writeOldSettings();
    // FirstRun is cleared and saved first, so although the registry entry and old settings exist,
    // the log shows only the start and end lines and the settings file stays byte for byte the
    // same.
    config_->FirstRun = false;
    config_->save();
    const std::string before = testsupport::readFile(settingsFile());

    migrate();

    EXPECT_EQ(log(), "compatibility...\ncompatibility ok\n");
    EXPECT_EQ(testsupport::readFile(settingsFile()), before);
}

// The usual case at every start: the log says it, and nothing goes to the
// standard error stream.
TEST_F(MigrationTest, WithoutAPreviousInstallationTriesAgainNextStart)
{
    // Captures the standard error stream to prove the missing installation prints nothing there.
    testing::internal::CaptureStderr();
    migrate();

    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // With no registry file the query fails, FirstRun stays set so the next start tries again, and
    // no settings file is written.
    EXPECT_NE(log().find("compatibility. queryValue fail. 2\n"), std::string::npos) << log();
    EXPECT_TRUE(config_->FirstRun);
    EXPECT_FALSE(fs::exists(settingsFile()));
}

TEST_F(MigrationTest, TakesOverSettingsAndGames)
{
    registerPreviousVersion();
    writeOldSettings();
    writeFile(driveC() / "Games/FC/1000001/contra.nes", "rom");
    writeFile(driveC() / "Games/FC/1000001/cover.jpg", "jpg");
    writeFile(driveC() / "Users/me/mario.nes", "rom");
    const auto oldDb = oldDatabase();
    auto& old = *oldDb;
    // Trailing separators are dropped: this row lands at Games/FC/1000001, and only contra.nes is
    // listed, not cover.jpg.
    addGameinfo(old, 1, "1000001", "C:\\Games\\FC\\1000001\\", "125");
    // Mixed separators still resolve, to Games/MD/1000002.
    addGameinfo(old, 2, "1000002", "C:\\Games\\MD\\1000002/", "122");
    // A GameId that is not a number logs a database failure, and row 4 after it is never stored.
    addGameinfo(old, 3, "not a number", "C:\\Games\\FC\\3", "125");
    addGameinfo(old, 4, "1000004", "C:\\Games\\FC\\1000004", "125");
    // Points at a file that does not exist and is not taken over; the second row is copied to
    // LocalGame/FC/0000001 as id 1, its original left in place.
    addLocalGame(old, 1, "C:\\gone.nes", "125");
    addLocalGame(old, 2, "C:\\Users\\me\\mario.nes", "125");

    migrate();

    const auto settings = storedSettings();
    EXPECT_EQ(settings->RomPath, helmkit::utf8ToWide((driveC() / "Games").string()));
    EXPECT_FALSE(settings->FirstRun);
    EXPECT_EQ(settings->W, 1000);

    db::Game contra;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000001, contra));
    EXPECT_EQ(contra.save_menu, (driveC() / "Games/FC/1000001").string());
    EXPECT_EQ(contra.filenames, Names{"contra.nes"});
    EXPECT_EQ(contra.name, "魂斗罗");
    EXPECT_EQ(contra.icon, "http://127.0.0.1/1000001.png");
    EXPECT_EQ(contra.size, "1.25");
    EXPECT_EQ(contra.emu_type, 125);
    EXPECT_EQ(contra.type, 1);
    EXPECT_FALSE(contra.installed);

    db::Game sonic;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000002, sonic));
    EXPECT_EQ(sonic.save_menu, (driveC() / "Games/MD/1000002").string());
    EXPECT_FALSE(DbUtil::getById<db::Game>(1000004, sonic)) << "rows after a bad one are skipped";

    db::Game mario;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1, mario));
    EXPECT_EQ(mario.save_menu, (driveC() / "Games/LocalGame/FC/0000001").string());
    EXPECT_TRUE(fs::exists(driveC() / "Games/LocalGame/FC/0000001/mario.nes"));
    EXPECT_TRUE(fs::exists(driveC() / "Users/me/mario.nes"));
    // Only the one local game that existed was stored, so the highest local id is 1.
    EXPECT_EQ(DbUtil::getMaxLocalGameId(), 1u);

    // The Gameinfo line counts all four old rows, and the LocalGame line counts one.
    for (const char* line : {"compatibility. Gameinfo 4 items\n", "compatibility. database fail. ",
                             "compatibility. LocalGame 1 items\n", "compatibility. success\n"})
        EXPECT_NE(log().find(line), std::string::npos) << line << " in\n" << log();
    EXPECT_TRUE(toasts_.isEmpty());
}

TEST_F(MigrationTest, WithoutTheOldDatabaseTakesOverTheSettingsOnly)
{
    registerPreviousVersion(false);
    writeOldSettings();

    migrate();

    const auto settings = storedSettings();
    EXPECT_EQ(settings->RomPath, helmkit::utf8ToWide((driveC() / "Games").string()));
    EXPECT_FALSE(settings->FirstRun);
    EXPECT_NE(log().find("compatibility. dbPath not exist\n"), std::string::npos) << log();
    EXPECT_EQ(log().find("compatibility. success"), std::string::npos) << log();
    EXPECT_FALSE(fs::exists(dataDir() / "orvane.db"));
}

// Whatever stands in the place of the registry file, the old settings file or the old
// database, the migration says so in the log and goes on: nothing waits on it, reads
// without end or throws, and the current settings stay where the old ones cannot be
// read.
TEST_F(MigrationTest, FilesThatCannotBeReadAreToldAndLeftAlone)
{
    // For each shape, the registry file is spoiled first; then a valid registry is written and
    // both the old settings and the old database are spoiled.
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        config_->FirstRun = true;
        ASSERT_TRUE(testsupport::putHostileFile(shape, prefix() / "system.reg", &why)) << why;
        std::string lines = migrateAndLog();
        EXPECT_NE(lines.find("compatibility. cannot read the registry file " + (prefix() / "system.reg").string()),
                  std::string::npos) << lines;
        EXPECT_NE(lines.find("compatibility. queryValue fail. 1016\n"), std::string::npos) << lines;
        // config_ is checked directly because the migration works on the Config handed to it; a
        // registry that cannot be read leaves FirstRun set.
        EXPECT_TRUE(config_->FirstRun);

        // A valid registry lets the migration get past the lookup to the old files.
        fs::remove_all(prefix() / "system.reg");
        registerPreviousVersion();
        ASSERT_TRUE(testsupport::putHostileFile(shape, installDir() / "orvane.cfg", &why)) << why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, installDir() / "database/orvane.db", &why)) << why;
        // Saves a known W, so that W still reading 1234 on disk shows the unreadable old settings
        // overwrote nothing.
        config_->W = 1234;
        config_->save();
        lines = migrateAndLog();
        // The paths as the previous version's drive leads to them, links followed.
        EXPECT_NE(lines.find("compatibility. cannot read /"), std::string::npos) << lines;
        EXPECT_NE(lines.find("compatibility. database fail. /"), std::string::npos) << lines;
        // Once the installation is found, FirstRun is cleared even though its files could not be
        // read.
        EXPECT_FALSE(config_->FirstRun);
        EXPECT_EQ(storedSettings()->W, 1234);
        // The current settings are still written out as a regular file.
        EXPECT_TRUE(fs::is_regular_file(settingsFile()));
    }
}

} // namespace
