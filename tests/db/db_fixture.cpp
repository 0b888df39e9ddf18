/*
 * Prepares each database test by opening its file through DbUtil, and gives a second connection,
 * opened on demand, with helpers that return the first column of a query's first row. The make
 * functions build sample game, download task and emulator rows with each of their listed fields
 * set, for tests to store and compare.
 */
#include "db_fixture.h"

#include <helmkit/strings.h>

void DbTest::SetUp()
{
    // The fixture's file is synchronised before any test body runs; subclasses that override SetUp
    // skip this and call initDb themselves.
    initDb();
}

void DbTest::initDb()
{
    DbUtil::init(helmkit::utf8ToWide(dbPath()));
}

db::storage::Connection& DbTest::raw()
{
    // The raw connection is opened on first use and then reused for the rest of the test, next to
    // the one DbUtil holds.
    if (!raw_)
        raw_ = std::make_unique<db::storage::Connection>(dbPath());
    return *raw_;
}

std::string DbTest::rawText(const std::string& sql)
{
    auto stmt = raw().prepare(sql);
    // A query that returns no row fails the test without stopping it, and the SQL is printed with
    // the failure.
    EXPECT_TRUE(stmt.step()) << sql;
    return stmt.columnText(0);
}

int64_t DbTest::rawInt(const std::string& sql)
{
    auto stmt = raw().prepare(sql);
    EXPECT_TRUE(stmt.step()) << sql;
    return stmt.columnInt(0);
}

db::Game makeGame(uint64_t id, std::string name)
{
    db::Game game;
    game.id = id;
    game.name = std::move(name);
    game.icon = "http://127.0.0.1/icon.png";
    game.size = "12.5";
    // The folder follows the id, e.g. id 3 gives /games/FC/3.
    game.save_menu = "/games/FC/" + std::to_string(id);
    game.filenames = {"a.nes"};
    game.emu_type = 125;
    game.type = 1;
    game.update_time = 1700000000;
    game.installed = true;
    game.lang = 1;
    return game;
}

db::DownloadTask makeTask(int64_t id)
{
    db::DownloadTask task;
    task.id = id;
    // Task names are wide strings, as the DownloadTask text fields are.
    task.name = L"task " + std::to_wstring(id);
    task.downloaded_size = 10;
    task.total_size = 100;
    task.status = 4;
    task.ico = L":/icon/orvane.png";
    task.item_type = 1;
    task.tid = 1000001;
    return task;
}

db::Emulator makeEmulator(int64_t id, int64_t emuType)
{
    db::Emulator emu;
    emu.id = id;
    emu.name = "emu" + std::to_string(id);
    emu.version = "1.2";
    emu.download_url = "http://127.0.0.1/emu.zip";
    emu.update_time = "2024-01-02 03:04:05";
    emu.desc = "desc";
    emu.installed = true;
    emu.emu_type = emuType;
    emu.bit = 64;
    emu.executes = {"bin/emu.exe", "tool.exe"};
    emu.execute_param = "\"{rom}\"";
    emu.config_type = 2;
    emu.key_configs = R"([{"source":"a.cfg","target":"b.cfg"}])";
    emu.set_configs = "[]";
    emu.dependencies = {"3|4", "7"};
    return emu;
}
