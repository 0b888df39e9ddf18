#include "db_fixture.h"

#include "db/StorageFailure.h"

#include <helmkit/strings.h>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

// PRAGMA table_info of a table, one "name TYPE [NN] [default X] [pk]" line per column.
std::vector<std::string> describe(db::storage::Connection& connection, const std::string& table)
{
    // Columns come in cid order, which is the order the expected lines list them in; notnull is
    // quoted because it is an SQLite keyword.
    auto stmt = connection.prepare(
        "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) ORDER BY cid");
    stmt.bind(1, table);
    std::vector<std::string> lines;
    while (stmt.step()) {
        std::string line = stmt.columnText(0) + " " + stmt.columnText(1);
        if (stmt.columnInt(2))
            line += " NN";
        // A NULL dflt_value means no default; a text default is shown as SQLite stores it, quotes
        // included, e.g. default ''.
        if (!stmt.isNull(3))
            line += " default " + stmt.columnText(3);
        if (stmt.columnInt(4))
            line += " pk";
        lines.push_back(line);
    }
    return lines;
}

struct FreshTable {
    const char* table;
    std::vector<std::string> columns;
};

class DbFreshSchema : public DbTest, public ::testing::WithParamInterface<FreshTable> {};

TEST_P(DbFreshSchema, MatchesTheDeclarationAndSurvivesASecondSync)
{
    // SetUp already synchronised the empty file; a second initDb must leave each layout exactly as
    // it is.
    EXPECT_EQ(describe(raw(), GetParam().table), GetParam().columns);
    initDb();
    EXPECT_EQ(describe(raw(), GetParam().table), GetParam().columns);
}

// In a fresh file only Game's installed, defaulting to 1, and folder_made, defaulting to -1, have
// a default.
INSTANTIATE_TEST_SUITE_P(Db, DbFreshSchema, ::testing::Values(
    FreshTable{"Emulator", {
        "id INTEGER NN pk", "name TEXT NN", "version TEXT NN", "download_url TEXT NN", "update_time TEXT NN",
        "desc TEXT NN", "installed INTEGER NN", "emu_type INTEGER NN", "bit INTEGER NN", "executes BLOB NN",
        "execute_param TEXT NN", "config_type INTEGER NN", "key_configs TEXT NN", "set_configs TEXT NN",
        "dependencies BLOB NN"}},
    FreshTable{"DownloadTask", {
        "id INTEGER NN pk", "name TEXT NN", "downloaded_size INTEGER NN", "total_size INTEGER NN",
        "status INTEGER NN", "ico TEXT NN", "item_type INTEGER NN", "tid INTEGER NN", "file_name TEXT NN",
        "reason TEXT NN"}},
    FreshTable{"Game", {
        "id INTEGER NN pk", "name TEXT NN", "size TEXT NN", "icon TEXT NN", "save_menu TEXT NN",
        "filenames BLOB NN", "emu_type INTEGER NN", "type INTEGER NN", "update_time INTEGER NN",
        "installed INTEGER NN default 1", "lang INTEGER NN", "folder_made INTEGER NN default -1",
        "folder_device INTEGER NN", "folder_inode INTEGER NN", "folder_born INTEGER NN", "folder_token TEXT NN",
        "folder_placed BLOB NN"}}),
    [](const auto& info) { return std::string(info.param.table); });

// Old "Game" tables, each holding the rows 7 and 1000001.
struct OldGameLayout {
    const char* name;
    std::string columns;                   // the old table's column declarations
    std::string extraColumn;               // a column we do not declare, if any
    std::optional<std::string> extraValue; // its value in row 1000001
};

// The columns every old Game layout has; currentGameColumns adds installed and lang after them.
const std::string commonGameColumns =
    "name TEXT NOT NULL, size TEXT NOT NULL, icon TEXT NOT NULL, save_menu TEXT NOT NULL, "
    "filenames BLOB NOT NULL, emu_type INTEGER NOT NULL, type INTEGER NOT NULL, update_time INTEGER NOT NULL";
const std::string currentGameColumns = "id INTEGER PRIMARY KEY NOT NULL, " + commonGameColumns
    + ", installed INTEGER NOT NULL DEFAULT 1, lang INTEGER NOT NULL";

class DbOldGameTable : public DbTest, public ::testing::WithParamInterface<OldGameLayout> {
protected:
    // Replaces the fixture's SetUp, so the old table exists before initDb first runs on the file.
    void SetUp() override
    {
        const auto& layout = GetParam();
        raw().execute("CREATE TABLE Game (" + layout.columns + ")");
        // Layouts that have installed get 1 and 0 for installed and lang, the values storedGame
        // expects; the others leave them to the synchronisation.
        const bool hasInstalled = layout.columns.find("installed") != std::string::npos;
        std::string names = "id, name, size, icon, save_menu, filenames, emu_type, type, update_time";
        std::string tail;
        if (hasInstalled) {
            names += ", installed, lang";
            tail += ", 1, 0";
        }
        if (!layout.extraColumn.empty()) {
            names += ", " + layout.extraColumn;
            // The extra column gets the same value in both rows; only row 1000001 is checked.
            tail += ", '" + layout.extraValue.value_or("") + "'";
        }
        // Rows 7 and 1000001 differ in every column, so a mixed-up value would show in the
        // comparison.
        raw().execute("INSERT INTO Game (" + names + ") VALUES "
                      "(7, 'mine', '1.00', ':/icon/orvane.png', '/games/FC/0000007', '[\"a.nes\"]', 125, 2, 5"
                      + tail + "), (1000001, 'fetched', '3', 'i.png', '/games/GBA/1000001', '[]', 120, 1, 6"
                      + tail + ")");
    }
};

// The row DbUtil should read back from any old layout, with installed true and lang 0.
db::Game storedGame(uint64_t id, std::string name, std::string size, std::string icon, std::string folder,
                    std::vector<std::string> files, int emuType, int type, int64_t time)
{
    db::Game g;
    g.id = id;
    g.name = std::move(name);
    g.size = std::move(size);
    g.icon = std::move(icon);
    g.save_menu = std::move(folder);
    g.filenames = std::move(files);
    g.emu_type = emuType;
    g.type = type;
    g.update_time = time;
    g.installed = true;
    g.lang = 0;
    // Written before the library knew who made a game's folder.
    g.folder_made = -1;
    return g;
}

TEST_P(DbOldGameTable, OpensWithEveryRowKeptAndTakesWrites)
{
    initDb();

    std::vector<db::Game> games;
    ASSERT_TRUE(DbUtil::getAll(games));
    // Both rows must read back whole, whatever layout they came from.
    EXPECT_EQ(games, (std::vector<db::Game>{
        storedGame(7, "mine", "1.00", ":/icon/orvane.png", "/games/FC/0000007", {"a.nes"}, 125, 2, 5),
        storedGame(1000001, "fetched", "3", "i.png", "/games/GBA/1000001", {}, 120, 1, 6)}));

    auto renamed = games[0];
    renamed.name = "renamed";
    // replace of an existing id and of a new id must both work on the synchronised table; with
    // three rows, row 7 stays first and carries the new name.
    DbUtil::storage()->replace(renamed);
    DbUtil::storage()->replace(makeGame(8));
    ASSERT_TRUE(DbUtil::getAll(games));
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0], renamed);

    // A column the schema does not declare must keep its value.
    if (!GetParam().extraColumn.empty()) {
        EXPECT_EQ(rawText("SELECT " + GetParam().extraColumn + " FROM Game WHERE id = 1000001"),
                  GetParam().extraValue.value_or(""));
    }
}

// The NOT NULL legacy column has no default, yet the replace calls above, which do not name it,
// must still succeed; the last layout has id without a primary key.
INSTANTIATE_TEST_SUITE_P(Db, DbOldGameTable, ::testing::Values(
    OldGameLayout{"missing_installed_and_lang", "id INTEGER PRIMARY KEY NOT NULL, " + commonGameColumns, "", {}},
    OldGameLayout{"extra_column", currentGameColumns + ", note TEXT", "note", "kept"},
    OldGameLayout{"extra_not_null_column_without_default", currentGameColumns + ", legacy TEXT NOT NULL",
                  "legacy", "old value"},
    OldGameLayout{"id_not_primary_key", "id INTEGER NOT NULL, " + commonGameColumns
                  + ", installed INTEGER NOT NULL DEFAULT 1, lang INTEGER NOT NULL", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

class DbOldLayout : public DbTest {
protected:
    // Empty SetUp: each test builds its old tables on a fresh file and calls initDb itself.
    void SetUp() override {}
};

TEST_F(DbOldLayout, AddedColumnsAreNotNullWithTheDefaultOfTheirType)
{
    // Tables holding only id and name must gain every other declared column.
    raw().execute("CREATE TABLE Emulator (id INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL)");
    raw().execute("INSERT INTO Emulator (id, name) VALUES (3, 'fceux')");
    raw().execute("CREATE TABLE DownloadTask (id INTEGER PRIMARY KEY NOT NULL, name TEXT NOT NULL)");
    raw().execute("INSERT INTO DownloadTask (id, name) VALUES (4, 'dl')");
    initDb();

    db::Emulator emu;
    ASSERT_TRUE(DbUtil::getById<db::Emulator>(3, emu));
    EXPECT_EQ(emu.name, "fceux");
    EXPECT_TRUE(emu.executes.empty());
    EXPECT_TRUE(emu.dependencies.empty());
    // An added INTEGER column defaults to 0, so installed reads false.
    EXPECT_FALSE(emu.installed);
    // Added list columns hold the text [] and so read as empty lists.
    EXPECT_EQ(rawText("SELECT dependencies FROM Emulator"), "[]");

    db::DownloadTask task;
    ASSERT_TRUE(DbUtil::getById<db::DownloadTask>(4, task));
    EXPECT_EQ(task.name, L"dl");
    EXPECT_EQ(task.total_size, 0);
    EXPECT_EQ(task.file_name, L"");
    EXPECT_EQ(task.reason, L"");

    const auto columns = describe(raw(), "Emulator");
    // The indexes follow the fresh layout: 9 is executes, 5 desc and 1 name of Emulator, and 7 is
    // tid of DownloadTask.
    EXPECT_EQ(columns.at(9), "executes BLOB NN default '[]'");
    // name came from the old table and keeps having no default.
    EXPECT_EQ(columns.at(1), "name TEXT NN");
    EXPECT_EQ(columns.at(5), "desc TEXT NN default ''");
    EXPECT_EQ(describe(raw(), "DownloadTask").at(7), "tid INTEGER NN default 0");
}

TEST_F(DbOldLayout, ARebuildThatCannotKeepEveryRowChangesNothing)
{
    // Two rows share an id in a table without a key: rebuilding it keyed by id
    // would have to drop one, so synchronisation fails and leaves the file alone.
    raw().execute("CREATE TABLE DownloadTask (id INTEGER NOT NULL, name TEXT NOT NULL)");
    raw().execute("INSERT INTO DownloadTask (id, name) VALUES (5, 'a'), (5, 'b')");
    // initDb throws std::system_error; the row count of 2 and the unchanged two-column layout show
    // nothing was written.
    EXPECT_THROW(initDb(), std::system_error);
    EXPECT_EQ(rawInt("SELECT count(*) FROM DownloadTask"), 2);
    EXPECT_EQ(describe(raw(), "DownloadTask"), (std::vector<std::string>{"id INTEGER NN", "name TEXT NN"}));
}

// Runs `body` in a child process as an ordinary user (nobody), who may not write
// what root may; its report comes back.
std::string reportAsOrdinaryUser(const std::function<std::string()>& body)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return "no pipe";
    // After fork the child closes the read end, drops to the ordinary user, runs body and writes
    // its report; the parent reads until end of file.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        constexpr uid_t kNobody = 65534;
        std::string report;
        // Groups and the group id are changed before the user id, because once setuid drops root
        // the process can no longer change them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            report = "cannot run as an ordinary user";
        } else {
            try {
                report = body();
            } catch (const std::exception& e) {
                // An exception from body becomes the report instead of escaping the child.
                report = std::string("threw: ") + e.what();
            }
        }
        // _exit ends the child without running exit handlers or flushing buffers it copied from
        // the parent.
        const ssize_t written = ::write(pipeEnds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    std::string report;
    char block[4096];
    // read returns 0 only when every write end is closed, which is why the parent closed its own
    // copy before reading.
    for (ssize_t got; (got = ::read(pipeEnds[0], block, sizeof block)) > 0;)
        report.append(block, static_cast<size_t>(got));
    ::close(pipeEnds[0]);
    ::waitpid(child, nullptr, 0);
    // waitpid above reaped the child, so it does not linger after the report is returned.
    return report;
}

// Runs a write and names its outcome: written, read-only when storageFailureOf classes the
// exception as ReadOnly, or the exception's message otherwise.
std::string failureOf(const std::function<void()>& write)
{
    try {
        write();
        return "written";
    } catch (const std::exception& e) {
        return db::storageFailureOf(e) == db::StorageFailure::ReadOnly ? "read-only" : e.what();
    }
}

// A library of an older version on a disk the user may only read: it cannot take
// the columns this version added, so it opens as it is, its rows read with those
// columns empty, and every write fails as writes of a read-only library do.
TEST_F(DbOldLayout, AReadOnlyOlderLibraryOpensForReading)
{
    // initDb gives the current layout; dropping reason and file_name then makes the older one, and
    // both rows are inserted with only its eight columns.
    initDb();
    raw().execute("ALTER TABLE DownloadTask DROP COLUMN reason");
    raw().execute("ALTER TABLE DownloadTask DROP COLUMN file_name");
    raw().execute("INSERT INTO DownloadTask VALUES (1, 'first', 10, 100, 7, '', 1, 1000001),"
                  " (2, 'second', 40, 100, 4, '', 1, 1000002)");
    // Kept to show at the end that the read-only open added no columns.
    const auto layout = describe(raw(), "DownloadTask");
    // A file of its own: the child must not take over this process's open library.
    namespace fs = std::filesystem;
    const fs::path older = fs::path(dbPath()).parent_path() / "older.db";
    fs::copy_file(dbPath(), older);
    // Others may enter the folder and read the copy but write neither, so the ordinary user can
    // open it only for reading.
    fs::permissions(older.parent_path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::permissions(older, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const std::string report = reportAsOrdinaryUser([&older] {
        // In the child, init must not throw on the file it cannot change.
        DbUtil::init(older.wstring());
        std::string seen = DbUtil::isReadOnly() ? "read-only" : "writable";
        std::vector<db::DownloadTask> rows;
        DbUtil::getDownloadTasks(rows, 0, 10);
        for (const auto& row : rows) {
            seen += " | " + std::to_string(row.id) + " " + helmkit::wideToUtf8(row.name) + " status "
                + std::to_string(row.status) + " [" + helmkit::wideToUtf8(row.file_name) + "]["
                + helmkit::wideToUtf8(row.reason) + "]";
        }
        // Reads still work on the read-only file, so the largest id is 2.
        seen += " | " + std::to_string(DbUtil::getMaxDownloadTaskId());
        // replace, update and remove must each fail as a read-only write.
        seen += " | replace " + failureOf([&] { DbUtil::storage()->replace(rows.front()); });
        seen += " | update " + failureOf([] {
            DbUtil::storage()->update<db::DownloadTask, std::wstring>(1, &db::DownloadTask::reason, L"why");
        });
        seen += " | remove " + failureOf([] { DbUtil::storage()->remove<db::DownloadTask>(1); });
        return seen;
    });

    // Read-only, both rows newest first with file_name and reason empty, largest id 2, then three
    // read-only failures.
    EXPECT_EQ(report, "read-only | 2 second status 4 [][] | 1 first status 7 [][] | 2"
                      " | replace read-only | update read-only | remove read-only");
    // A new connection from the test process compares the copy's layout with the one taken before.
    db::storage::Connection olderFile(older.string());
    EXPECT_EQ(describe(olderFile, "DownloadTask"), layout) << "the file was changed";
}

} // namespace
