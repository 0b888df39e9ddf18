/*
 * Tests the DbUtil queries on a fresh library: emulator and game lookups, the largest local game
 * and task ids, paged and whole reads of download tasks, removals, and the lock a held storage
 * handle keeps. Rows are stored through DbUtil::storage() and checked by the ids that idsOf
 * collects in the order the query returned them.
 */
#include "db_fixture.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Casts every id to int64_t so unsigned game ids and signed task ids compare against one kind of
// expected list.
template <class Row>
std::vector<int64_t> idsOf(const std::vector<Row>& rows)
{
    std::vector<int64_t> ids;
    for (const auto& row : rows)
        ids.push_back(static_cast<int64_t>(row.id));
    return ids;
}

TEST_F(DbTest, EmulatorByTypeTakesTheSmallestId)
{
    // Ids 40 and 12 share type 125 and the larger goes in first, so an answer in insertion order
    // would fail.
    DbUtil::storage()->replace(makeEmulator(40, 125));
    DbUtil::storage()->replace(makeEmulator(12, 125));
    DbUtil::storage()->replace(makeEmulator(5, 120));

    db::Emulator emu;
    // Both lookup functions must pick id 12, the smallest id of type 125.
    ASSERT_TRUE(DbUtil::getEmulatorByType(125, emu));
    EXPECT_EQ(emu.id, 12);
    ASSERT_TRUE(DbUtil::queryEmulatorByType(120, emu));
    EXPECT_EQ(emu.id, 5);

    // No row has type 127, so both failed lookups must leave emu as the row of id 5 found last.
    const auto before = emu;
    EXPECT_FALSE(DbUtil::getEmulatorByType(127, emu));
    EXPECT_FALSE(DbUtil::queryEmulatorByType(127, emu));
    EXPECT_EQ(emu, before);
}

TEST_F(DbTest, InstalledGamesAreFilteredInIdOrder)
{
    std::vector<db::Game> games;
    // An empty table gives false.
    EXPECT_FALSE(DbUtil::getInstalledGames(games));

    // Ids go in out of order and on both sides of 1000000, so only a result sorted by id passes.
    for (const uint64_t id : {1000009u, 3u, 1000001u}) {
        DbUtil::storage()->replace(makeGame(id));
    }
    auto gone = makeGame(5);
    gone.installed = false;
    DbUtil::storage()->replace(gone);

    ASSERT_TRUE(DbUtil::getInstalledGames(games));
    EXPECT_EQ(idsOf(games), (std::vector<int64_t>{3, 1000001, 1000009}));
}

// A library is read a few hundred rows at a time: every installed row comes once, in
// id order, whatever stands at the edges of the pages (rows not installed, a row that
// cannot be read).
TEST_F(DbTest, InstalledGamesOfALargeLibraryComeWholeInIdOrder)
{
    std::vector<int64_t> expected;
    {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (uint64_t id = 1; id <= 1700; ++id) {
            db::Game game = makeGame(id);
            // Every third id is not installed: 1134 of the 1700 rows are installed, and leaving
            // out 749 gives 1133 expected ids.
            game.installed = id % 3 != 0;
            storage->replace(game);
            if (game.installed && id != 749)
                expected.push_back(static_cast<int64_t>(id));
        }
        transaction.commit();
    }
    // filenames becomes text that is not a list, so row 749 cannot be read and must be skipped
    // while the rows around it still come.
    raw().execute("UPDATE Game SET filenames = 'no list' WHERE id = 749");

    std::vector<db::Game> games;
    ASSERT_TRUE(DbUtil::getInstalledGames(games));
    EXPECT_EQ(idsOf(games), expected);
}

struct LocalIdCase {
    const char* name;
    std::vector<uint64_t> stored;
    uint64_t expected;
};

class DbMaxLocalGameId : public DbTest, public ::testing::WithParamInterface<LocalIdCase> {};

TEST_P(DbMaxLocalGameId, IgnoresCatalogueIds)
{
    for (const auto id : GetParam().stored)
        DbUtil::storage()->replace(makeGame(id));
    // Only ids below 1000000 count as local; catalogue ids are ignored.
    EXPECT_EQ(DbUtil::getMaxLocalGameId(), GetParam().expected);
}

// An empty table and one of catalogue ids only both give 0; 1000000 is the first id left out, so
// 999999 wins at the threshold.
INSTANTIATE_TEST_SUITE_P(Db, DbMaxLocalGameId, ::testing::Values(
    LocalIdCase{"empty", {}, 0},
    LocalIdCase{"only_catalogue", {1000000, 2000000}, 0},
    LocalIdCase{"at_the_threshold", {999999, 1000000}, 999999},
    LocalIdCase{"mixed", {17, 3, 1000005}, 17}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DbTest, MaxDownloadTaskId)
{
    // No tasks give 0.
    EXPECT_EQ(DbUtil::getMaxDownloadTaskId(), 0);
    for (const int64_t id : {7, 31, 2})
        DbUtil::storage()->replace(makeTask(id));
    EXPECT_EQ(DbUtil::getMaxDownloadTaskId(), 31);
}

struct PageCase {
    int page;
    int pageSize;
    std::vector<int64_t> ids;
};

class DbDownloadTaskPages : public DbTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(DbDownloadTaskPages, NewestFirst)
{
    {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (int64_t id = 1; id <= 25; ++id)
            storage->replace(makeTask(id));
        transaction.commit();
    }
    // rows starts with a task 99, so each case also shows that a page replaces the vector's
    // contents, leaving it empty past the last page.
    std::vector<db::DownloadTask> rows{makeTask(99)};
    // The result is true only for a page that has rows.
    EXPECT_EQ(DbUtil::getDownloadTasks(rows, GetParam().page, GetParam().pageSize), !GetParam().ids.empty());
    EXPECT_EQ(idsOf(rows), GetParam().ids);
}

// Pages count from 0, newest first: over ids 25 down to 1, page 2 of size 10 holds the last five
// and page 3 nothing.
INSTANTIATE_TEST_SUITE_P(Db, DbDownloadTaskPages, ::testing::Values(
    PageCase{0, 10, {25, 24, 23, 22, 21, 20, 19, 18, 17, 16}},
    PageCase{1, 10, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6}},
    PageCase{2, 10, {5, 4, 3, 2, 1}},
    PageCase{3, 10, {}}));

TEST_F(DbTest, GetAllReturnsRowsInIdOrder)
{
    std::vector<db::DownloadTask> tasks{makeTask(99)};
    // A failed getAll still empties the vector.
    EXPECT_FALSE(DbUtil::getAll(tasks));
    EXPECT_TRUE(tasks.empty());

    for (const int64_t id : {8, 2, 5})
        DbUtil::storage()->replace(makeTask(id));
    ASSERT_TRUE(DbUtil::getAll(tasks));
    EXPECT_EQ(idsOf(tasks), (std::vector<int64_t>{2, 5, 8}));
}

TEST_F(DbTest, GetByIdLeavesOutAloneWhenAbsent)
{
    auto out = makeGame(1000010, "untouched");
    out.archiveName = "keep.zip";
    const auto before = out;
    // Id 1000011 is absent, so out must keep every field, archiveName included.
    EXPECT_FALSE(DbUtil::getById<db::Game>(1000011, out));
    EXPECT_EQ(out, before);
}

TEST_F(DbTest, RemovalsReportSuccessAndFailure)
{
    DbUtil::storage()->replace(makeGame(1));
    DbUtil::storage()->replace(makeGame(2));
    EXPECT_TRUE(DbUtil::remove<db::Game>(1));
    // Removing an id already gone still reports success.
    EXPECT_TRUE(DbUtil::remove<db::Game>(1));
    // Only game 2 is left.
    EXPECT_EQ(DbUtil::getMaxLocalGameId(), 2u);

    DbUtil::storage()->replace(makeTask(4));
    EXPECT_TRUE(DbUtil::removeAll<db::DownloadTask>());
    // removeAll empties the table, so the largest task id falls back to 0.
    EXPECT_EQ(DbUtil::getMaxDownloadTaskId(), 0);

    // With the table dropped behind DbUtil's back, remove and removeAll must return false rather
    // than throw.
    raw().execute("DROP TABLE Game");
    EXPECT_FALSE(DbUtil::remove<db::Game>(2));
    EXPECT_FALSE(DbUtil::removeAll<db::Game>());
}

TEST_F(DbTest, AHeldStorageHandleKeepsOtherThreadsOut)
{
    // While this scope holds the storage handle, the reader thread must block in
    // getMaxDownloadTaskId.
    std::atomic<bool> done = false;
    std::thread reader;
    {
        auto storage = DbUtil::storage();
        reader = std::thread([&] {
            DbUtil::getMaxDownloadTaskId();
            done = true;
        });
        // 100 ms gives an unblocked reader time to finish; done still false shows it waited.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(done);
    }
    // Leaving the scope released the handle, so the reader can finish.
    reader.join();
    EXPECT_TRUE(done);
}

} // namespace
