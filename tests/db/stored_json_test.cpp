// The JSON values of the library's columns are read back within bounds: a row that
// holds a value nested far deeper, or far longer, than the program writes costs its
// read no more than an ordinary large value does, whatever table it is in.

#include "db_fixture.h"

#include "db/storage/StoredJson.h"

#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace {

using db::storage::kStoredJsonBytes;
using db::storage::kStoredListEntries;

// The processor time the calling thread has used: what a read costs, however busy
// the machine is.
std::chrono::microseconds threadTime()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(
                                                   std::chrono::nanoseconds(now.tv_nsec));
}

template <class Read>
std::chrono::microseconds costOf(Read read)
{
    const auto start = threadTime();
    read();
    return threadTime() - start;
}

std::string names(size_t count)
{
    std::string list = "[";
    for (size_t i = 0; i < count; ++i)
        list += (i ? ",\"rom-" : "\"rom-") + std::to_string(i) + ".nes\"";
    return list + "]";
}

// Arrays nested that deep, and closed.
std::string nestedArrays(size_t depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

// The cost of an ordinary value of a few MiB, read in the same run: what a refused
// value may cost at most, give or take the noise of the machine.
constexpr auto kAllowance = std::chrono::milliseconds(50);

struct StoredListCase {
    const char* name;
    std::string filenames;  // the column's stored text
    bool readable;
};

void PrintTo(const StoredListCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoredJsonTest : public DbTest {
protected:
    // Writes the text into the row's column as another program could.
    void setColumn(const std::string& table, const std::string& column, int64_t id, const std::string& text)
    {
        auto stmt = raw().prepare("UPDATE " + table + " SET " + column + " = ? WHERE id = " + std::to_string(id));
        stmt.bind(1, text);
        stmt.run();
    }
};

class StoredList : public StoredJsonTest, public ::testing::WithParamInterface<StoredListCase> {};

TEST_P(StoredList, IsReadWithinItsBoundsAtTheCostOfAnOrdinaryList)
{
    auto game = makeGame(1000001);
    game.filenames = {std::string(3u << 20, 'a')};
    DbUtil::storage()->replace(game);
    db::Game back;
    const auto reference = costOf([&] { ASSERT_TRUE(DbUtil::getById<db::Game>(1000001, back)); });
    DbUtil::storage()->replace(makeGame(1000002));
    setColumn("Game", "filenames", 1000002, GetParam().filenames);

    bool read = false;
    const auto cost = costOf([&] { read = DbUtil::getById<db::Game>(1000002, back); });

    EXPECT_EQ(read, GetParam().readable);
    EXPECT_LE(cost, 2 * reference + kAllowance) << "reference " << reference.count() << " us";
    std::vector<db::Game> all;
    DbUtil::getAll(all);
    EXPECT_EQ(all.size(), GetParam().readable ? 2u : 1u) << "the rows beside it read as usual";
}

INSTANTIATE_TEST_SUITE_P(Db, StoredList, ::testing::Values(
    StoredListCase{"nested_arrays", std::string(2000000, '['), false},
    StoredListCase{"nested_behind_a_name", "[\"a.nes\"," + std::string(2000000, '['), false},
    StoredListCase{"nested_objects", std::string(1000000, '{'), false},
    StoredListCase{"nested_inside_a_name_is_text", "[\"" + std::string(1000000, '[') + "\"]", true},
    StoredListCase{"more_entries_than_any_game", names(200000), false},
    StoredListCase{"the_most_entries", names(kStoredListEntries), true},
    StoredListCase{"more_bytes_than_any_list", "[\"" + std::string(kStoredJsonBytes, 'a') + "\"]", false}),
    [](const auto& info) { return std::string(info.param.name); });

// An emulator's lists refuse their row as a game's does; its configuration items,
// JSON text that the launch parses, read as no items when beyond the bounds, and the
// emulator stays.
TEST_F(StoredJsonTest, AnEmulatorsStoredJsonIsReadWithinItsBounds)
{
    const std::string nested(5u << 20, '[');
    struct Case {
        const char* column;
        std::string text;
        bool rowRead;
        std::string readAs;  // a configuration column's text as read
    };
    const std::string deepest = nestedArrays(8);
    const Case cases[] = {
        {"executes", nested, false, {}},
        {"dependencies", std::string(1u << 20, '['), false, {}},
        {"key_configs", nested, true, "[]"},
        {"key_configs", "[{\"source\":\"" + std::string(kStoredJsonBytes, 'a') + "\",\"target\":\"b\"}]", true, "[]"},
        {"key_configs", nestedArrays(9), true, "[]"},
        {"key_configs", deepest, true, deepest},
        {"set_configs", "[" + std::string(100000, '{'), true, "[]"},
    };
    db::Emulator back;
    DbUtil::storage()->replace(makeEmulator(9, 125));
    const auto reference = costOf([&] { ASSERT_TRUE(DbUtil::getById<db::Emulator>(9, back)); });
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " of " + std::to_string(c.text.size()) + " bytes");
        DbUtil::storage()->replace(makeEmulator(9, 125));
        setColumn("Emulator", c.column, 9, c.text);
        bool read = false;
        const auto cost = costOf([&] { read = DbUtil::getById<db::Emulator>(9, back); });
        EXPECT_EQ(read, c.rowRead);
        EXPECT_LE(cost, 2 * reference + kAllowance);
        const std::string& configs = c.column == std::string("key_configs") ? back.key_configs : back.set_configs;
        if (read) {
            EXPECT_TRUE(configs == c.readAs) << "read as " << configs.size() << " bytes: " << configs.substr(0, 40);
        }
    }
}

} // namespace
