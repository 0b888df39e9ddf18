// What the library database does at start with a file it cannot use right away:
// a damaged file is kept under another name and a fresh library made, a brief lock
// held by another process is waited out, anything else is thrown to the caller.

#include "db/DbUtil.h"
#include "db/storage/Connection.h"
#include "db/storage/Storage.h"
#include "db/Tables.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string randomBytes(std::size_t size)
{
    std::mt19937 random(12);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// A library whose Game table spans many pages, with 100 bytes zeroed at a page in the
// middle of the file: its schema reads as sound, a scan of the table does not.
std::string libraryWithADamagedTablePage()
{
    testsupport::TempDir dir;
    const std::string path = (dir / "orvane.db").string();
    {
        db::storage::Storage library(path);
        library.sync_schema<db::Emulator, db::DownloadTask, db::Game>();
        auto transaction = library.transaction();
        for (uint64_t id = 1; id <= 2000; ++id) {
            db::Game game;
            game.id = id;
            game.name = "Game " + std::to_string(id) + std::string(200, 'x');
            game.filenames = {"game.nes"};
            library.replace(game);
        }
        transaction.commit();
    }
    std::string bytes = testsupport::readFile(path);
    constexpr std::size_t kPage = 4096;
    std::fill_n(bytes.begin() + static_cast<long>(bytes.size() / 2 / kPage * kPage), 100, '\0');
    return bytes;
}

// The files of the folder other than the database itself.
std::vector<fs::path> setAside(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos)
            found.push_back(entry.path());
    }
    std::sort(found.begin(), found.end());
    return found;
}

struct DamagedCase {
    const char* name;
    std::string database;
    std::string wal; // empty: none
};

class DamagedLibrary : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedLibrary, IsKeptAsideAndAFreshLibraryMade)
{
    testsupport::TempDir dir;
    const fs::path db = dir.write("orvane.db", GetParam().database);
    if (!GetParam().wal.empty())
        dir.write("orvane.db-wal", GetParam().wal);

    const std::wstring aside = DbUtil::init(helmkit::utf8ToWide(db.string()));

    ASSERT_FALSE(aside.empty());
    const fs::path moved = helmkit::wideToUtf8(aside);
    EXPECT_EQ(moved.parent_path(), dir.path());
    EXPECT_EQ(testsupport::readFile(moved), GetParam().database) << "the old file is kept byte for byte";
    EXPECT_FALSE(fs::exists(dir / "orvane.db-wal")) << "no old log next to the new library";

    db::Game game;
    game.id = 7;
    DbUtil::storage()->replace(game);
    std::vector<db::Game> games;
    EXPECT_TRUE(DbUtil::getAll(games));

    // The next start finds a sound library and moves nothing.
    EXPECT_EQ(DbUtil::init(helmkit::utf8ToWide(db.string())), L"");
    EXPECT_EQ(setAside(dir.path()).front(), moved);
}

INSTANTIATE_TEST_SUITE_P(
    Start, DamagedLibrary,
    ::testing::Values(DamagedCase{"RandomBytes", randomBytes(20000), ""},
                      DamagedCase{"TextFile", "orvane library\n", ""},
                      DamagedCase{"WithAWriteAheadLog", randomBytes(4096), randomBytes(512)},
                      DamagedCase{"DamagedTablePage", libraryWithADamagedTablePage(), ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockedLibrary, ABriefLockByAnotherConnectionIsWaitedOut)
{
    testsupport::TempDir dir;
    const std::string db = (dir / "orvane.db").string();
    {
        db::storage::Connection setup(db);
        setup.execute("CREATE TABLE other (x INTEGER)");
    }
    db::storage::Connection holder(db);
    holder.execute("BEGIN EXCLUSIVE");
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        holder.execute("COMMIT");
    });

    std::wstring aside = L"not run";
    EXPECT_NO_THROW(aside = DbUtil::init(helmkit::utf8ToWide(db)));
    release.join();
    EXPECT_EQ(aside, L"");
    EXPECT_TRUE(setAside(dir.path()).empty());
}

TEST(UnusableLibrary, AFailureOtherThanDamageIsThrownAndNothingMoved)
{
    testsupport::TempDir dir;
    fs::create_directories(dir / "orvane.db" / "inside");

    EXPECT_THROW(DbUtil::init(helmkit::utf8ToWide((dir / "orvane.db").string())), std::system_error);
    EXPECT_TRUE(fs::is_directory(dir / "orvane.db" / "inside"));
    EXPECT_TRUE(setAside(dir.path()).empty());
}

} // namespace
