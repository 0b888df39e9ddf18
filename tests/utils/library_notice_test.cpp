// What the user is told when the library database fails while the program runs: the
// cause in words with the file's place, once per cause, and nothing for errors that
// are not the file's.

#include "utils/LibraryNotice.h"

#include "db/DbUtil.h"
#include "db/storage/Connection.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

// Runs a library operation that must fail; its exception, or null.
std::exception_ptr failureOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Stores count games with ids 1 to count and names of nameLength bytes through replace. It seeds
// one game before each failure, and with many long names it is itself what fails.
void storeGames(int count, std::size_t nameLength)
{
    for (int id = 1; id <= count; ++id) {
        db::Game game;
        game.id = static_cast<uint64_t>(id);
        game.name = std::string(nameLength, 'x');
        DbUtil::storage()->replace(game);
    }
}

struct FailureCase {
    const char* name;
    std::function<void(const std::string& dbPath)> fail; // throws the library's error
    const char* words;                                     // what the user reads
};

class LibraryFailure : public ::testing::TestWithParam<FailureCase> {
protected:
    testsupport::TempDir dir_;
    testsupport::LogCapture log_{"%L|%v"};
};

TEST_P(LibraryFailure, IsToldInWordsOnce)
{
    // Each case opens a fresh database file in its own folder, so the only failure met is the one
    // the case causes.
    const std::string dbPath = (dir_ / "orvane.db").string();
    DbUtil::init(helmkit::utf8ToWide(dbPath));
    storeGames(1, 10);
    const std::exception_ptr failure = failureOf([&] { GetParam().fail(dbPath); });
    ASSERT_TRUE(failure) << "the operation did not fail";

    QString cause;
    // The one captured exception is rethrown three times, as when the user meets the same failure
    // again; report must claim it each time, yet the log may hold it only once.
    for (int click = 0; click < 3; ++click) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            cause = LibraryNotice::cause(e, DbUtil::path());
            EXPECT_TRUE(LibraryNotice::report(e));
        }
    }
    // Runs queued events so that anything report left for the event loop is done before the log is
    // read.
    QCoreApplication::processEvents();

    EXPECT_TRUE(cause.contains(QString::fromUtf8(GetParam().words))) << cause.toStdString();
    EXPECT_TRUE(cause.contains(QString::fromStdString(dbPath))) << cause.toStdString();
    // With the pattern %L|%v a line is the level letter, a bar and the message, so this is the
    // cause logged at error level.
    const std::string told = "E|" + cause.toStdString() + "\n";
    const std::string log = log_.text();
    EXPECT_NE(log.find(told), std::string::npos) << log;
    // The first and last places found match only when the line occurs once.
    EXPECT_EQ(log.find(told), log.rfind(told)) << "told more than once:\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Library, LibraryFailure,
    ::testing::Values(
        FailureCase{"ReadOnly",
                    [](const std::string&) {
                        // query_only refuses writes, so storing two more games throws.
                        DbUtil::storage()->connection().execute("PRAGMA query_only = 1");
                        storeGames(2, 10);
                    },
                    "只读"},
        FailureCase{"HeldByAnotherProgram",
                    [](const std::string& dbPath) {
                        // A second connection holds an exclusive lock until the lambda ends, so
                        // reading through the library's own connection fails meanwhile.
                        db::storage::Connection holder(dbPath);
                        holder.execute("BEGIN EXCLUSIVE");
                        std::vector<db::Game> games;
                        DbUtil::getAll(games);
                    },
                    "另一个程序占用"},
        FailureCase{"NoSpaceLeft",
                    [](const std::string&) {
                        // Eight pages cannot hold 100 names of 4000 bytes, so the writes run out
                        // of room.
                        DbUtil::storage()->connection().execute("PRAGMA max_page_count = 8");
                        storeGames(100, 4000);
                    },
                    "磁盘空间不足"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryFailure, AnErrorThatIsNotTheFilesIsLeftToTheCaller)
{
    const std::runtime_error error("[json.exception.parse_error.101] parse error");
    // A JSON parse error has nothing to do with the database file, so no cause is given and report
    // declines it.
    EXPECT_TRUE(LibraryNotice::cause(error, L"/data/orvane.db").isEmpty());
    EXPECT_FALSE(LibraryNotice::report(error));
}

} // namespace
