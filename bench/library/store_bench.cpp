/*
 * Times writing the same game rows through DbUtil's storage and through raw SQLite, into the same
 * table layout. The reference takes that layout from ours. gameTableSchema reads the CREATE TABLE
 * text that DbUtil::init left in our database, and insertStatement and the binding loop walk the
 * same column list from tableOf<db::Game>. A column added to the table is therefore covered by
 * both sides. Each repetition deletes and refills both files; the best times count, and reference
 * divided by ours is returned.
 */
#include "store_bench.h"

#include "bench_support.h"
#include "db/DbUtil.h"
#include "db/Tables.h"

#include <helmkit/strings.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::seconds;

const int gameCount = benchsupport::sized(10000, 50);
const int repetitions = benchsupport::sized(5, 1);

std::vector<db::Game> makeGames()
{
    std::vector<db::Game> games;
    games.reserve(gameCount);
    for (int i = 1; i <= gameCount; ++i) {
        db::Game g;
        g.id = 1000000 + static_cast<uint64_t>(i);
        g.name = "\xE6\xB8\xB8\xE6\x88\x8F Game " + std::to_string(i);
        // Sizes cycle from "0.25" to "699.25"; for example, i = 701 gives "1.25".
        g.size = std::to_string(i % 700) + ".25";
        g.icon = "http://127.0.0.1/icon/" + std::to_string(i) + ".png";
        g.save_menu = "/home/user/Games/FC/" + std::to_string(g.id);
        // Two names per game, so the list column holds a two-element JSON array.
        g.filenames = {"disc " + std::to_string(i) + ".cue", "disc " + std::to_string(i) + ".bin"};
        g.emu_type = 125;
        g.type = 1;
        g.update_time = 1700000000 + i;
        g.installed = true;
        g.lang = 1;
        games.push_back(std::move(g));
    }
    return games;
}

// Time of one run of ours: the rows into a freshly synchronised database.
double storeOurs(const fs::path& dbFile, const std::vector<db::Game>& games)
{
    // The file is removed first, so init synchronises the schema into an empty database. Only the
    // replacing and the commit are timed.
    fs::remove(dbFile);
    DbUtil::init(helmkit::utf8ToWide(dbFile.string()));
    const auto start = Clock::now();
    {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (const auto& g : games)
            storage->replace(g);
        transaction.commit();
    }
    return seconds(Clock::now() - start);
}

// A row member bound as the reference binds it: the list column as JSON text, as ours
// stores it. A column of a new type fails to compile here instead of going unseen.
void bindValue(sqlite3_stmt* insert, int index, uint64_t value)
{
    sqlite3_bind_int64(insert, index, static_cast<sqlite3_int64>(value));
}
void bindValue(sqlite3_stmt* insert, int index, int64_t value)
{
    sqlite3_bind_int64(insert, index, value);
}
void bindValue(sqlite3_stmt* insert, int index, int value)
{
    sqlite3_bind_int(insert, index, value);
}
void bindValue(sqlite3_stmt* insert, int index, bool value)
{
    sqlite3_bind_int(insert, index, value ? 1 : 0);
}
void bindValue(sqlite3_stmt* insert, int index, const std::string& value)
{
    // SQLITE_TRANSIENT makes SQLite copy the text. The list overload passes a temporary JSON
    // string that is gone as soon as the call returns.
    sqlite3_bind_text(insert, index, value.c_str(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
}
void bindValue(sqlite3_stmt* insert, int index, const std::vector<std::string>& value)
{
    bindValue(insert, index, nlohmann::json(value).dump());
}

// "REPLACE INTO Game (<every column of the table>) VALUES (?, ...)".
std::string insertStatement()
{
    // Separators are added only after the first column, so the columns come out as "a, b, c" and
    // the values as "?, ?, ?".
    const auto& table = db::storage::tableOf<db::Game>();
    std::string columns;
    std::string values;
    table.forEachColumn([&](const auto& column) {
        columns += (columns.empty() ? "" : ", ") + std::string(column.name);
        values += values.empty() ? "?" : ", ?";
    });
    return "REPLACE INTO " + std::string(table.name()) + " (" + columns + ") VALUES (" + values + ")";
}

// The same work without our layers: the rows into a fresh file holding the same
// table, through SQLite's own interface, with one prepared statement in one
// transaction. Its columns are those of the table, whatever it holds.
double storeReference(const fs::path& dbFile, const std::vector<db::Game>& games, const std::string& schema)
{
    fs::remove(dbFile);
    sqlite3* db = nullptr;
    // A nonzero result from sqlite3_exec is a failure. The message is read before closing, because
    // sqlite3_open hands back a handle even when it fails.
    if (sqlite3_open(dbFile.c_str(), &db) != SQLITE_OK || sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr)) {
        std::fprintf(stderr, "store: the reference could not make its table: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return -1;
    }
    const std::string statement = insertStatement();
    // Preparing the statement falls inside the timed span, as ours has to build its own statement
    // as well; creating the table does not.
    const auto start = Clock::now();
    sqlite3_stmt* insert = nullptr;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, statement.c_str(), -1, &insert, nullptr);
    bool ok = insert != nullptr;
    for (const auto& g : games) {
        if (!ok)
            break;
        int index = 0;
        db::storage::tableOf<db::Game>().forEachColumn(
            [&](const auto& column) { bindValue(insert, ++index, g.*(column.member)); });
        // Resetting after each step lets the one statement be reused; the next row's bindings
        // overwrite the old ones.
        ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    if (!ok)
        std::fprintf(stderr, "store: the reference could not write its rows: %s\n", sqlite3_errmsg(db));
    sqlite3_finalize(insert);
    // The rows are committed only when every row went in. A failing COMMIT or ROLLBACK also turns
    // the result into -1.
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    const double elapsed = seconds(Clock::now() - start);
    sqlite3_close(db);
    return ok ? elapsed : -1;
}

// The CREATE TABLE text of our own "Game" table, so that the reference fills the same layout.
std::string gameTableSchema()
{
    // This queries whichever database DbUtil last opened, which is ours.db after storeOurs.
    auto stmt = DbUtil::storage()->connection().prepare(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Game'");
    // The result is empty when our database has no Game table.
    return stmt.step() ? stmt.columnText(0) : std::string();
}

} // namespace

double runStoreBenchmark()
{
    const fs::path dir = benchsupport::makeScratchDir();
    if (dir.empty()) {
        std::fprintf(stderr, "store: cannot create a temporary folder\n");
        return -1;
    }
    const auto games = makeGames();

    double ours = std::numeric_limits<double>::max();
    double reference = std::numeric_limits<double>::max();
    std::string schema;
    for (int i = 0; i < repetitions; ++i) {
        ours = std::min(ours, storeOurs(dir / "ours.db", games));
        // The schema is read once, after the first storeOurs has created the table.
        if (schema.empty())
            schema = gameTableSchema();
        const double plain = storeReference(dir / "reference.db", games, schema);
        if (plain < 0) {
            fs::remove_all(dir);
            return -1;
        }
        reference = std::min(reference, plain);
    }
    fs::remove_all(dir);
    std::printf("store %d games: ours %.1f ms, plain SQLite %.1f ms\n", gameCount, ours * 1000,
                reference * 1000);
    return reference / ours;
}
