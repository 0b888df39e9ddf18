#include "store_bench.h"

#include "bench_support.h"
#include "db/DbUtil.h"

#include <helmkit/strings.h>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchsupport::Clock;
using benchsupport::seconds;

constexpr int gameCount = 10000;
constexpr int repetitions = 5;

std::vector<db::Game> makeGames()
{
    std::vector<db::Game> games;
    games.reserve(gameCount);
    for (int i = 1; i <= gameCount; ++i) {
        db::Game g;
        g.id = 1000000 + static_cast<uint64_t>(i);
        g.name = "\xE6\xB8\xB8\xE6\x88\x8F Game " + std::to_string(i);
        g.size = std::to_string(i % 700) + ".25";
        g.icon = "http://127.0.0.1/icon/" + std::to_string(i) + ".png";
        g.save_menu = "/home/user/Games/FC/" + std::to_string(g.id);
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

std::string csvField(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// The rows as the CSV file the shell imports, in table column order.
void writeCsv(const fs::path& path, const std::vector<db::Game>& games)
{
    std::ofstream out(path, std::ios::binary);
    for (const auto& g : games) {
        const std::string files = std::get<std::string>(
            db::storage::ValueTraits<std::vector<std::string>>::toSql(g.filenames));
        out << g.id << ',' << csvField(g.name) << ',' << csvField(g.size) << ',' << csvField(g.icon) << ','
            << csvField(g.save_menu) << ',' << csvField(files) << ',' << g.emu_type << ',' << g.type << ','
            << g.update_time << ',' << (g.installed ? 1 : 0) << ',' << g.lang << '\n';
    }
}

bool runSqliteShell(std::vector<std::string> args)
{
    args.insert(args.begin(), "sqlite3");
    return benchsupport::runQuietly(args);
}

// Time of one run of ours: the rows into a freshly synchronised database.
double storeOurs(const fs::path& dbFile, const std::vector<db::Game>& games)
{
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

// Time of one run of the shell importing the CSV into a table of the same layout.
double storeReference(const fs::path& dbFile, const fs::path& csv, const std::string& schema)
{
    fs::remove(dbFile);
    if (!runSqliteShell({dbFile.string(), schema}))
        return -1;
    const auto start = Clock::now();
    if (!runSqliteShell({dbFile.string(), ".import --csv " + csv.string() + " Game"}))
        return -1;
    return seconds(Clock::now() - start);
}

// The CREATE TABLE text of our own "Game" table, so that the shell fills the same layout.
std::string gameTableSchema()
{
    auto stmt = DbUtil::storage()->connection().prepare(
        "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Game'");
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
    writeCsv(dir / "games.csv", games);

    double ours = std::numeric_limits<double>::max();
    double reference = std::numeric_limits<double>::max();
    std::string schema;
    for (int i = 0; i < repetitions; ++i) {
        ours = std::min(ours, storeOurs(dir / "ours.db", games));
        if (schema.empty())
            schema = gameTableSchema();
        const double shell = storeReference(dir / "reference.db", dir / "games.csv", schema);
        if (shell < 0) {
            std::fprintf(stderr, "store: the sqlite3 shell did not run\n");
            fs::remove_all(dir);
            return -1;
        }
        reference = std::min(reference, shell);
    }
    fs::remove_all(dir);
    std::printf("store %d games: ours %.1f ms, sqlite3 shell %.1f ms\n", gameCount, ours * 1000,
                reference * 1000);
    return reference / ours;
}
