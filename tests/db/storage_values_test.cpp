/*
 * Tests of how rows of Game, Emulator and DownloadTask are stored and read back. Each test writes
 * rows through DbUtil::storage()->replace, reads them back through DbUtil's getters or the
 * storage's queries, and checks both the objects and the raw column text that rawText and rawInt
 * see. Lists are checked as compact JSON text. Long texts of stored rows come back cut. Rows with
 * an unreadable list column are skipped and handed to the unreadable-row reporter, and failures
 * surface as exceptions.
 */
#include "db_fixture.h"

#include "db/storage/SqliteError.h"

#include <helmkit/strings.h>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

using db::storage::Cmp;
using db::storage::Query;

// One case of a game's file list: name labels the instance in gtest output, files is the list set
// on the game, and stored is the exact text the filenames column must hold.
struct ListCase {
    const char* name;
    std::vector<std::string> files;
    std::string stored;
};

class DbGameFileList : public DbTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(DbGameFileList, IsStoredAsCompactJsonTextAndReadBack)
{
    auto game = makeGame(1000001);
    game.filenames = GetParam().files;
    DbUtil::storage()->replace(game);

    EXPECT_EQ(rawText("SELECT filenames FROM Game WHERE id = 1000001"), GetParam().stored);
    // The column holds SQLite text, not a blob, so plain SQL comparisons on it work.
    EXPECT_EQ(rawText("SELECT typeof(filenames) FROM Game WHERE id = 1000001"), "text");
    db::Game back;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000001, back));
    EXPECT_EQ(back.filenames, GetParam().files);
}

INSTANTIATE_TEST_SUITE_P(Db, DbGameFileList, ::testing::Values(
    ListCase{"two_names_in_order", {"a.cue", "a.bin"}, R"(["a.cue","a.bin"])"},
    ListCase{"empty", {}, "[]"},
    ListCase{"raw_utf8", {"\xE9\xAD\x82.iso"}, "[\"\xE9\xAD\x82.iso\"]"},
    ListCase{"quote_and_backslash", {"a\"b\\c"}, R"(["a\"b\\c"])"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbTest, RowsRoundTripWithEveryMember)
{
    const auto emu = makeEmulator(9, 125);
    DbUtil::storage()->replace(emu);
    db::Emulator emuBack;
    ASSERT_TRUE(DbUtil::getById<db::Emulator>(9, emuBack));
    EXPECT_EQ(emuBack, emu);
    // dependencies is stored as a JSON list of strings, and an entry such as "3|4" is kept whole
    // as one string.
    EXPECT_EQ(rawText("SELECT dependencies FROM Emulator"), R"(["3|4","7"])");

    auto task = makeTask(3);
    task.name = L"\u4E0B\u8F7D\u4EFB\u52A1";
    DbUtil::storage()->replace(task);
    db::DownloadTask taskBack;
    ASSERT_TRUE(DbUtil::getById<db::DownloadTask>(3, taskBack));
    EXPECT_EQ(taskBack, task);
    // The wide name is stored in the column as its UTF-8 bytes.
    EXPECT_EQ(rawText("SELECT name FROM DownloadTask"), "\xE4\xB8\x8B\xE8\xBD\xBD\xE4\xBB\xBB\xE5\x8A\xA1");

    auto game = makeGame(1000002);
    game.archiveName = "game.zip";
    game.installed = false;
    DbUtil::storage()->replace(game);
    db::Game gameBack;
    ASSERT_TRUE(DbUtil::getById<db::Game>(1000002, gameBack));
    // archiveName does not survive a round trip and reads back empty. It is copied over before the
    // rest of the row is compared.
    EXPECT_TRUE(gameBack.archiveName.empty());
    gameBack.archiveName = game.archiveName;
    EXPECT_EQ(gameBack, game);
}

// Rows written by earlier versions of the program may hold a service text of any
// length. The texts the pages show come back cut as the service's answers are (an
// address is refused); paths, file names and the stored JSON come back whole, and the
// stored row stays as it was written.
TEST_F(DbTest, LongServiceTextsOfStoredRowsReadBackBounded)
{
    // The 1 MiB text is far beyond the read bound. The expected cut value is its first 4096
    // characters followed by an ellipsis.
    const std::string huge(1 << 20, 'N');
    const std::string hugeAddress = "/images/" + huge;
    const std::string cut = std::string(4096, 'N') + "\u2026";
    const std::wstring wideCut = helmkit::utf8ToWide(cut);

    db::Game game = makeGame(1000003, huge);
    game.size = huge;
    game.icon = hugeAddress;
    game.save_menu = "/roms/" + huge;
    game.filenames = {huge};
    db::DownloadTask task = makeTask(4);
    task.name = helmkit::utf8ToWide(huge);
    task.ico = helmkit::utf8ToWide(hugeAddress);
    task.reason = helmkit::utf8ToWide(huge);
    task.file_name = helmkit::utf8ToWide(huge);
    db::Emulator emulator = makeEmulator(10, 125);
    emulator.name = emulator.version = emulator.desc = emulator.update_time = huge;
    emulator.key_configs = "[\"" + huge + "\"]";
    DbUtil::storage()->replace(game);
    DbUtil::storage()->replace(task);
    DbUtil::storage()->replace(emulator);

    std::vector<db::Game> games;
    ASSERT_TRUE(DbUtil::getAll(games));
    ASSERT_EQ(games.size(), 1u);
    EXPECT_EQ(games[0].name, cut);
    EXPECT_EQ(games[0].size, cut);
    // An address longer than the bound is refused and reads back empty rather than cut.
    EXPECT_EQ(games[0].icon, "");
    EXPECT_EQ(games[0].save_menu, game.save_menu);
    EXPECT_EQ(games[0].filenames, game.filenames);
    // A single-column select is cut just as whole-row reads are.
    EXPECT_EQ(DbUtil::storage()->select(&db::Game::name, Query<db::Game>()), std::vector<std::string>{cut});

    std::vector<db::DownloadTask> tasks;
    ASSERT_TRUE(DbUtil::getAll(tasks));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].name, wideCut);
    EXPECT_EQ(tasks[0].ico, L"");
    EXPECT_EQ(tasks[0].reason, wideCut);
    EXPECT_EQ(tasks[0].file_name, task.file_name);

    std::vector<db::Emulator> emulators;
    ASSERT_TRUE(DbUtil::getAll(emulators));
    ASSERT_EQ(emulators.size(), 1u);
    for (const std::string* text : {&emulators[0].name, &emulators[0].version, &emulators[0].desc,
                                    &emulators[0].update_time})
        EXPECT_EQ(*text, cut);
    EXPECT_EQ(emulators[0].key_configs, emulator.key_configs);

    // The raw length is still the full 1 MiB, so reads cut only what they return and never rewrite
    // the row.
    EXPECT_EQ(rawInt("SELECT length(name) FROM Game"), static_cast<int64_t>(huge.size()));
    EXPECT_EQ(rawInt("SELECT length(name) FROM DownloadTask"), static_cast<int64_t>(huge.size()));
}

TEST_F(DbTest, TextWithSqlInItIsStoredVerbatim)
{
    // The text holds a single quote, a double quote, a statement end and a comment marker. It must
    // be bound as a value and not spliced into SQL.
    const std::string hostile = "O'Brien\"; DROP TABLE Game; --";
    DbUtil::storage()->replace(makeGame(1000003, hostile));

    auto found = DbUtil::storage()->get_all(Query<db::Game>().where(&db::Game::name, Cmp::Equal, hostile));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, hostile);
    // The Game table still exists, so no statement in the text ran.
    EXPECT_EQ(rawInt("SELECT count(*) FROM sqlite_master WHERE name = 'Game'"), 1);
}

TEST_F(DbTest, ReplaceOverwritesTheRowWithTheSameId)
{
    DbUtil::storage()->replace(makeGame(1000004, "before"));
    DbUtil::storage()->replace(makeGame(1000004, "after"));
    EXPECT_EQ(rawInt("SELECT count(*) FROM Game"), 1);
    EXPECT_EQ(DbUtil::storage()->get_pointer<db::Game>(1000004)->name, "after");
    // An id with no row gives a null pointer rather than an exception.
    EXPECT_EQ(DbUtil::storage()->get_pointer<db::Game>(5), nullptr);
}

// One column of one row changes, also in a row whose other columns cannot be read.
TEST_F(DbTest, UpdateSetsOneColumnOfOneRow)
{
    DbUtil::storage()->replace(makeGame(1000004, "kept"));
    DbUtil::storage()->replace(makeGame(1000005, "unreadable"));
    // A filenames value that is not JSON makes the row unreadable as a whole object. The update
    // below must still change only the icon column.
    raw().execute("UPDATE Game SET filenames = 'not json' WHERE id = 1000005");

    DbUtil::storage()->update<db::Game>(1000005, &db::Game::icon, std::string("it's new"));

    EXPECT_EQ(rawText("SELECT icon FROM Game WHERE id = 1000005"), "it's new");
    EXPECT_EQ(rawText("SELECT name FROM Game WHERE id = 1000005"), "unreadable");
    EXPECT_EQ(rawText("SELECT filenames FROM Game WHERE id = 1000005"), "not json");
    // The other row is untouched by the update.
    EXPECT_EQ(*DbUtil::storage()->get_pointer<db::Game>(1000004), makeGame(1000004, "kept"));
}

TEST_F(DbTest, NullTextAndListsReadAsEmpty)
{
    // The table is recreated without defaults or NOT NULL constraints, so inserting only an id
    // leaves every other column NULL.
    raw().execute("DROP TABLE Game");
    raw().execute("CREATE TABLE Game (id INTEGER PRIMARY KEY, name TEXT, size TEXT, icon TEXT, save_menu TEXT, "
                  "filenames BLOB, emu_type INTEGER, type INTEGER, update_time INTEGER, installed INTEGER, "
                  "lang INTEGER, folder_made INTEGER, folder_device INTEGER, folder_inode INTEGER, "
                  "folder_born INTEGER, folder_token TEXT, folder_placed BLOB)");
    raw().execute("INSERT INTO Game (id) VALUES (11)");

    auto game = DbUtil::storage()->get_pointer<db::Game>(11);
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->name.empty());
    EXPECT_TRUE(game->filenames.empty());
    EXPECT_TRUE(game->folder_token.empty());
    EXPECT_TRUE(game->folder_placed.empty());
}

class DbUnreadableList : public DbTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The reporter is reset so that later tests do not call a lambda that captures a local vector
    // already destroyed.
    void TearDown() override { DbUtil::setUnreadableRowReporter(nullptr); }
};

// A row whose list column is no JSON list of strings is left out of every read and
// told, each time it is met; the rows around it read as usual.
TEST_P(DbUnreadableList, LeavesOnlyItsRowOut)
{
    std::vector<db::storage::UnreadableRow> told;
    DbUtil::setUnreadableRowReporter([&](const db::storage::UnreadableRow& row) { told.push_back(row); });
    DbUtil::storage()->replace(makeGame(1000001, "before"));
    DbUtil::storage()->replace(makeGame(1000002, "unreadable"));
    DbUtil::storage()->replace(makeGame(1000003, "after"));
    auto emulator = makeEmulator(9, 125);
    DbUtil::storage()->replace(emulator);
    // The parameter is pasted into a SQL string literal, which works only because none of the
    // cases contains a single quote.
    raw().execute(std::string("UPDATE Game SET filenames = '") + GetParam() + "' WHERE id = 1000002");

    std::vector<db::Game> all;
    ASSERT_TRUE(DbUtil::getAll(all));
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].name, "before");
    EXPECT_EQ(all[1].name, "after");
    std::vector<db::Game> installed;
    EXPECT_TRUE(DbUtil::getInstalledGames(installed));
    EXPECT_EQ(installed.size(), 2u);
    db::Game single;
    EXPECT_FALSE(DbUtil::getById<db::Game>(1000002, single));
    db::Emulator emulatorBack;
    EXPECT_TRUE(DbUtil::getEmulatorByType(125, emulatorBack));

    // There are three reports: getAll, getInstalledGames and getById each met the bad row once.
    // The emulator read does not report it.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].table, "Game");
    EXPECT_EQ(told[0].key, "1000002");
    EXPECT_EQ(told[0].column, "filenames");
    EXPECT_FALSE(told[0].error.empty());

    // Writing the row again mends it.
    DbUtil::storage()->replace(makeGame(1000002, "mended"));
    EXPECT_TRUE(DbUtil::getById<db::Game>(1000002, single));
    EXPECT_EQ(single.name, "mended");
}

// The four values are: not JSON at all, an object, a list of numbers, and an unterminated list.
INSTANTIATE_TEST_SUITE_P(Db, DbUnreadableList, ::testing::Values("not json", "{\"a\": 1}", "[1, 2]", "[\"a\""));

TEST_F(DbTest, StorageErrorsPropagate)
{
    auto bad = makeGame(13);
    // "\xFF" is not valid UTF-8, so the JSON serializer throws when it dumps the list. The write
    // fails instead of storing bad text.
    bad.filenames = {"\xFF"};
    EXPECT_THROW(DbUtil::storage()->replace(bad), nlohmann::json::exception);

    raw().execute("DROP TABLE Emulator");
    try {
        db::Emulator emu;
        DbUtil::getEmulatorByType(125, emu);
        FAIL() << "no error for a missing table";
    } catch (const std::system_error& e) {
        // A SQLite failure, here a missing table, arrives as a std::system_error whose category is
        // the storage's SQLite category.
        EXPECT_EQ(e.code().category(), db::storage::sqliteCategory());
    }
}

TEST_F(DbTest, AFileThatCannotBeOpenedFailsInit)
{
    EXPECT_THROW(DbUtil::init(L"/nonexistent-orvane-folder/orvane.db"), std::system_error);
    // After a failed init, storage() throws std::logic_error rather than handing out a handle.
    EXPECT_THROW(DbUtil::storage(), std::logic_error);
}

TEST_F(DbTest, TransactionKeepsItsRowsOnlyWhenCommitted)
{
    {
        auto storage = DbUtil::storage();
        // A transaction destroyed without commit() rolls its writes back, so the table stays empty
        // and the maximum id reads as 0.
        auto transaction = storage->transaction();
        storage->replace(makeTask(1));
    }
    EXPECT_EQ(DbUtil::getMaxDownloadTaskId(), 0);

    {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        storage->replace(makeTask(1));
        storage->replace(makeTask(2));
        transaction.commit();
    }
    EXPECT_EQ(DbUtil::getMaxDownloadTaskId(), 2);
}

} // namespace
