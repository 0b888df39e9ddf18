#pragma once

// The user's library as the end-to-end cases write it before the real program
// starts: its file with the games' rows, their folders and ROM files, and the steps
// on "我的游戏" that these cases share.

#include "e2e_fixture.h"

#include "support/temp_dir.h"

#include <helmkit/own_folder.h>
#include <helmkit/strings.h>

#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

namespace fs = std::filesystem;

// The library's tables as the program declares them.
inline constexpr const char* kLibrarySchema = R"(
CREATE TABLE "Emulator" ("id" INTEGER PRIMARY KEY NOT NULL, "name" TEXT NOT NULL, "version" TEXT NOT NULL,
  "download_url" TEXT NOT NULL, "update_time" TEXT NOT NULL, "desc" TEXT NOT NULL, "installed" INTEGER NOT NULL,
  "emu_type" INTEGER NOT NULL, "bit" INTEGER NOT NULL, "executes" BLOB NOT NULL, "execute_param" TEXT NOT NULL,
  "config_type" INTEGER NOT NULL, "key_configs" TEXT NOT NULL, "set_configs" TEXT NOT NULL,
  "dependencies" BLOB NOT NULL);
CREATE TABLE "DownloadTask" ("id" INTEGER PRIMARY KEY NOT NULL, "name" TEXT NOT NULL,
  "downloaded_size" INTEGER NOT NULL, "total_size" INTEGER NOT NULL, "status" INTEGER NOT NULL,
  "ico" TEXT NOT NULL, "item_type" INTEGER NOT NULL, "tid" INTEGER NOT NULL, "file_name" TEXT NOT NULL,
  "reason" TEXT NOT NULL);
CREATE TABLE "Game" ("id" INTEGER PRIMARY KEY NOT NULL, "name" TEXT NOT NULL, "size" TEXT NOT NULL,
  "icon" TEXT NOT NULL, "save_menu" TEXT NOT NULL, "filenames" BLOB NOT NULL, "emu_type" INTEGER NOT NULL,
  "type" INTEGER NOT NULL, "update_time" INTEGER NOT NULL, "installed" INTEGER NOT NULL DEFAULT 1,
  "lang" INTEGER NOT NULL, "folder_made" INTEGER NOT NULL DEFAULT -1, "folder_device" INTEGER NOT NULL,
  "folder_inode" INTEGER NOT NULL, "folder_born" INTEGER NOT NULL, "folder_token" TEXT NOT NULL,
  "folder_placed" BLOB NOT NULL);
)";

// An imported FC game: its row and, where rom is not empty, its ROM file.
struct GameRow {
    int id;
    std::string name;
    fs::path folder;
    std::string rom;
    int updateTime; // the my-games page lists the newest first
    // The program's import made its folder: the row records what the program recorded
    // then. Otherwise the row is one of an earlier version, which recorded nothing.
    bool made = false;
};

inline bool execSql(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The answer of a query that counts rows; -1 when the library cannot be read.
inline int countOf(const fs::path& database, const char* sql)
{
    sqlite3* db = nullptr;
    int count = -1;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &query, nullptr) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW)
            count = sqlite3_column_int(query, 0);
        sqlite3_finalize(query);
    }
    sqlite3_close(db);
    return count;
}

inline int gameRows(const fs::path& database)
{
    return countOf(database, "SELECT count(*) FROM Game");
}

class Library : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // No update offer comes in between.
        dir.write(relative(orvane.dataDir() / "orvane.cfg"), "[Set]\nCheckUpdate=0\n");
        fs::create_directories(games());
    }

    fs::path relative(const fs::path& path) const { return path.lexically_relative(dir.path()); }
    fs::path games() const { return dir / "home" / "Games"; }
    fs::path database() const { return orvane.dataDir() / "orvane.db"; }
    std::string log() const { return testsupport::readFilesInOrder(orvane.dataDir() / "logs"); }

    // The library file with these games, and their ROM files.
    void writeLibrary(const std::vector<GameRow>& rows, int fillerRows = 0)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        ASSERT_TRUE(execSql(db, kLibrarySchema)) << sqlite3_errmsg(db);
        ASSERT_TRUE(execSql(db, "BEGIN"));
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "INSERT INTO Game VALUES (?, ?, '0.01', ':/icon/orvane.png', ?, ?, 125, 2, ?, 1, "
                                     "0, ?, ?, ?, ?, ?, '[]')",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        const auto add = [&](int id, const std::string& name, const std::string& folder, const std::string& roms,
                             int updateTime, const std::optional<helmkit::FolderMark>& mark) {
            sqlite3_bind_int(insert, 1, id);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, folder.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 4, roms.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 5, updateTime);
            sqlite3_bind_int(insert, 6, mark ? 1 : -1);
            sqlite3_bind_int64(insert, 7, mark ? static_cast<sqlite3_int64>(mark->identity.device) : 0);
            sqlite3_bind_int64(insert, 8, mark ? static_cast<sqlite3_int64>(mark->identity.inode) : 0);
            sqlite3_bind_int64(insert, 9, mark ? mark->identity.born : 0);
            sqlite3_bind_text(insert, 10, mark ? mark->token.c_str() : "", -1, SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE) << sqlite3_errmsg(db);
            sqlite3_reset(insert);
        };
        for (const GameRow& row : rows) {
            std::optional<helmkit::FolderMark> mark;
            if (row.made) {
                mark = helmkit::makeOwnFolder(helmkit::utf8ToWide(row.folder.string())).mark;
                ASSERT_TRUE(mark) << row.folder;
            }
            add(row.id, row.name, row.folder.string(), row.rom.empty() ? "[]" : "[\"" + row.rom + "\"]",
                row.updateTime, mark);
            if (!row.rom.empty())
                dir.write(relative(row.folder / row.rom), row.name);
        }
        // Games of an old library whose files are gone with the download folder of
        // that time: many rows, many pages.
        for (int i = 0; i < fillerRows; ++i) {
            add(100000 + i, "Old game " + std::to_string(i) + std::string(200, 'x'),
                "/media/old-disk/Games/LocalGame/FC/" + std::to_string(100000 + i), "[\"old.nes\"]", 1, std::nullopt);
        }
        sqlite3_finalize(insert);
        ASSERT_TRUE(execSql(db, "COMMIT"));
        sqlite3_close(db);
    }

    // Opens the my-games page; true once it lists `tiles` games.
    bool showMyGames(int tiles)
    {
        if (!orvane.request("click btnMyGame")["ok"].toBool())
            return false;
        const auto listed = [tiles](const QJsonObject& list) { return list["count"].toInt() == tiles; };
        return listed(orvane.waitFor("widget pageMyGame/lstMyGame", listed));
    }

    int tilesShown() { return orvane.widget("pageMyGame/lstMyGame")["count"].toInt(); }

    bool askToRemoveFirstTile() { return askToRemoveFirstLibraryTile(orvane); }
    bool removeFirstTile() { return removeFirstLibraryTile(orvane); }

    bool waitForTiles(int tiles)
    {
        const auto listed = [tiles](const QJsonObject& list) { return list["count"].toInt() == tiles; };
        return listed(orvane.waitFor("widget pageMyGame/lstMyGame", listed));
    }

    // Waits for a message shown before the main window and answers it; its text.
    QString answerStartMessage()
    {
        const QJsonObject label = orvane.waitFor("widget qt_msgbox_label", isVisible);
        orvane.screenshot(QString("library-start-message-%1").arg(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        if (isVisible(label))
            orvane.request("key Return");
        return label["text"].toString();
    }

    // Waits until the log holds the text; true when it does.
    bool waitForLog(const std::string& text)
    {
        const auto logged = [&](const QJsonObject&) { return log().find(text) != std::string::npos; };
        return logged(orvane.waitFor("windows", logged));
    }

    // Clicks "游戏资源扫描" on the my-games page, once the page's first showing has
    // renamed its games and lets it.
    bool clickScan()
    {
        const auto ready = [](const QJsonObject& button) { return isVisible(button) && button["enabled"].toBool(); };
        return ready(orvane.waitFor("widget pageMyGame/btnScan", ready))
            && orvane.request("click pageMyGame/btnScan")["ok"].toBool();
    }

    // Changes the library file as another program would.
    void alterLibrary(const std::string& sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
        EXPECT_TRUE(execSql(db, sql)) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }

    // The files below the folder, at any depth.
    static size_t filesBelow(const fs::path& folder)
    {
        size_t files = 0;
        std::error_code error;
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            files += it->is_regular_file(error);
        return files;
    }

    // A large imported game, made by the program, is removed from "我的游戏" and the
    // program killed while the removal deletes its files.
    void killInTheMiddleOfALargeRemoval(const fs::path& own, int files)
    {
        writeLibrary({{1, "Large game", own, "a.nes", 100, true}});
        for (int i = 0; i < files; ++i)
            dir.write(relative(own / "data" / std::to_string(i % 100) / std::to_string(i)), "x");
        ASSERT_TRUE(orvane.start());
        ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
        ASSERT_TRUE(showMyGames(1));
        ASSERT_TRUE(removeFirstTile());
        const auto underWay = [&](const QJsonObject&) { return filesBelow(own) < static_cast<size_t>(files); };
        ASSERT_TRUE(underWay(orvane.waitFor("windows", underWay)));
        orvane.process().kill();
        ASSERT_TRUE(orvane.process().waitForFinished(e2e::waitMs()));
        orvane.stop();
        ASSERT_GT(filesBelow(own), 0u) << "the removal ended before the kill";
        EXPECT_EQ(gameRows(database()), 0);
    }

    void waitMs(int ms)
    {
        orvane.waitFor("windows", [](const QJsonObject&) { return false; }, std::chrono::milliseconds(ms));
    }

    OrvaneProgram orvane{dir / "home", service, screenshotFolder()};
};

} // namespace e2e
