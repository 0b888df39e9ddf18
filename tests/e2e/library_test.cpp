// The user's library as the real program meets it when its rows or its file are not
// what a fresh start makes: rows whose folders are shared, lie outside the download
// folder (also when "游戏资源扫描" rebuilds the library), go through a link or are
// platform folders below a download folder set higher up, a game folder left by an
// unpack cut short, a row that cannot be read, a library file with a damaged page, a
// file held locked by another program and one that can only be read; and an imported
// game whose emulator cannot be fetched. Screenshots of each step land in the build
// folder's e2e-screenshots.

#include "library_fixture.h"

#include <QJsonDocument>

#include <sqlite3.h>

#include <grp.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2e::GameRow;
using e2e::gameRows;
using e2e::isVisible;
using e2e::Library;

std::string integrityOf(const fs::path& database)
{
    sqlite3* db = nullptr;
    std::string verdict;
    if (sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* check = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr) == SQLITE_OK
            && sqlite3_step(check) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        else
            verdict = sqlite3_errmsg(db);
        sqlite3_finalize(check);
    }
    sqlite3_close(db);
    return verdict;
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}


// A removal deletes only the game's own folder that the program made. A row whose
// folder is the platform folder (a row of an older installation) leaves the library
// with its files kept; a game the program put in a download folder that the user
// moved since goes with its files.
TEST_F(Library, RemovalDeletesOnlyTheGamesOwnFolder)
{
    const fs::path platform = games() / "LocalGame" / "FC";
    const fs::path moved = dir / "old-download-folder" / "LocalGame" / "FC" / "0000003";
    writeLibrary({
        {1, "Platform folder game", platform, "a.nes", 300},
        {3, "Moved game", moved, "c.nes", 200, true},
        {2, "Own folder game", platform / "0000002", "b.nes", 100, true},
    });
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(3));
    orvane.screenshot("library-three-games");

    // The platform folder holds another game: only the row goes.
    ASSERT_TRUE(removeFirstTile());
    ASSERT_TRUE(waitForTiles(2));
    waitMs(300);
    orvane.screenshot("library-removed-shared-folder");
    EXPECT_TRUE(fs::exists(platform / "0000002" / "b.nes")) << "another game's folder was deleted";
    EXPECT_TRUE(fs::exists(platform / "a.nes")) << "the files of a shared folder are kept";
    EXPECT_EQ(gameRows(database()), 2);
    EXPECT_NE(log().find("W | " + std::string("游戏已从游戏库删除，它的文件夹中还有其他游戏")), std::string::npos) << log();

    // Outside the download folder set now: the program made it, so it goes.
    ASSERT_TRUE(removeFirstTile());
    ASSERT_TRUE(waitForTiles(1)) << log();
    const auto movedGone = [&](const QJsonObject&) { return !fs::exists(moved); };
    EXPECT_TRUE(movedGone(orvane.waitFor("windows", movedGone)));
    orvane.screenshot("library-removed-outside-download-folder");
    EXPECT_TRUE(fs::exists(moved.parent_path()));
    EXPECT_EQ(gameRows(database()), 1);

    // The game's own folder goes with it.
    ASSERT_TRUE(removeFirstTile());
    ASSERT_TRUE(waitForTiles(0));
    const auto gone = [&](const QJsonObject&) { return !fs::exists(platform / "0000002"); };
    EXPECT_TRUE(gone(orvane.waitFor("windows", gone)));
    EXPECT_TRUE(fs::exists(platform / "a.nes"));
    EXPECT_EQ(gameRows(database()), 0);
}

// The removal question deletes the game's files on OK, so Enter, with the keyboard where
// the question puts it, keeps the game: its row, its tile and its files.
TEST_F(Library, EnterOnTheRemovalQuestionKeepsTheGame)
{
    const fs::path folder = games() / "LocalGame" / "FC" / "0000001";
    writeLibrary({{1, "Kept game", folder, "a.nes", 100}});
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(1));

    ASSERT_TRUE(askToRemoveFirstTile());
    orvane.screenshot("library-removal-question");
    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
    const auto answered = [](const QJsonObject& w) { return !e2e::hasWindowTitled(w, QString::fromUtf8("提示")); };
    ASSERT_TRUE(answered(orvane.waitFor("windows", answered))) << "Enter left the question up";
    waitMs(300);
    EXPECT_EQ(tilesShown(), 1);
    EXPECT_EQ(gameRows(database()), 1);
    EXPECT_TRUE(fs::exists(folder / "a.nes"));
}

// A row whose folder goes through a link and then ".." (the link pointing out of the
// download folder): the folder is the one opening the path reaches, the link target's
// parent. It is not the game's own folder, so the row goes and every file stays,
// there and in the game's own folder alike.
TEST_F(Library, RemovalThroughALinkAndDotDotDeletesNothingOutside)
{
    const fs::path own = games() / "LocalGame" / "FC" / "0000007";
    const fs::path outside = dir / "outside";
    fs::create_directories(outside / "target");
    fs::create_directories(own);
    dir.write(relative(outside / "precious.txt"), "the user's");
    dir.write(relative(outside / "target" / "linked.txt"), "the user's");
    dir.write(relative(own / "g.nes"), "the game's own");
    fs::create_directory_symlink(outside / "target", own / "lnk");
    // Its ROM file, written through the row's folder, lands beside the link's target.
    writeLibrary({{7, "Linked game", own / "lnk" / "..", "g.nes", 100}});
    ASSERT_TRUE(fs::exists(outside / "g.nes"));
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(1));

    ASSERT_TRUE(removeFirstTile());
    ASSERT_TRUE(waitForTiles(0));
    orvane.waitFor("widget QtToast", isVisible);
    waitMs(300);
    orvane.screenshot("library-removed-through-link");
    EXPECT_EQ(gameRows(database()), 0);
    for (const fs::path& file : {outside / "precious.txt", outside / "target" / "linked.txt", outside / "g.nes",
                                 own / "g.nes"})
        EXPECT_TRUE(fs::exists(file)) << file << " was deleted";
    // The warning names the folder that was judged and kept.
    EXPECT_NE(log().find("W | " + std::string("游戏已从游戏库删除，它的文件夹不是这个游戏自己的文件夹，文件已保留：")
                         + fs::canonical(outside).string()),
              std::string::npos)
        << log();
}

// A game the program downloaded into ~/Games, which then became a link to the user's
// own folder holding a folder of the same name (the download folder changed in
// between, and the download's row is still listed): the removal takes the row and
// none of the user's files.
TEST_F(Library, RemovalTakesNothingWhereALinkNowStandsForTheProgramsFolder)
{
    dir.write(relative(orvane.dataDir() / "orvane.cfg"),
              "[Set]\nCheckUpdate=0\nRomPath=" + (dir / "home" / "NewGames").string() + "\n");
    const fs::path own = games() / "FC" / "1000002";
    const fs::path documents = dir / "home" / "Documents";
    writeLibrary({{1, "Downloaded game", own, "a.nes", 100, true}});
    alterLibrary("UPDATE Game SET id = 1000002, type = 1 WHERE id = 1;"
                 "INSERT INTO DownloadTask VALUES (1, 'Downloaded game', 10, 10, 7, '', 1, 1000002, '1000002.zip', '')");
    dir.write(relative(documents / "FC" / "1000002" / "letter.txt"), "the user's");
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(1));
    fs::remove_all(games());
    fs::create_directory_symlink(documents, games());

    ASSERT_TRUE(removeFirstTile());
    ASSERT_TRUE(waitForTiles(0));
    orvane.waitFor("widget QtToast", isVisible);
    waitMs(300);
    orvane.screenshot("library-removed-folder-replaced-by-a-link");
    EXPECT_EQ(gameRows(database()), 0);
    EXPECT_TRUE(fs::exists(documents / "FC" / "1000002" / "letter.txt")) << "the user's file was deleted";
    EXPECT_NE(log().find("W | " + std::string("游戏已从游戏库删除，它的文件夹已被换成了别的文件夹或链接，文件已保留：")),
              std::string::npos)
        << log();
}

// The program is killed while it deletes a large game's files, its row already gone:
// the next start deletes the rest.
TEST_F(Library, ARemovalCutOffByAKillIsFinishedAtTheNextStart)
{
    const fs::path own = games() / "LocalGame" / "FC" / "0000001";
    ASSERT_NO_FATAL_FAILURE(killInTheMiddleOfALargeRemoval(own, 40000));

    ASSERT_TRUE(orvane.start());
    const auto finished = [&](const QJsonObject&) { return !fs::exists(own); };
    EXPECT_TRUE(finished(orvane.waitFor("windows", finished))) << filesBelow(own) << " files left";
    EXPECT_TRUE(fs::exists(own.parent_path()));
}

// The download folder set to the folder above the old one (the home folder above
// ~/Games): a game's own folder still goes with its row, but a row whose folder is a
// platform folder keeps that folder, another game's folder and the user's files in it.
TEST_F(Library, AHigherDownloadFolderStillKeepsPlatformFolders)
{
    dir.write(relative(orvane.dataDir() / "orvane.cfg"),
              "[Set]\nCheckUpdate=0\nRomPath=" + (dir / "home").string() + "\n");
    const fs::path platform = games() / "LocalGame" / "FC";
    const fs::path otherGame = games() / "GBA" / "1000005";
    writeLibrary({
        {3, "Own folder game", platform / "0000003", "c.nes", 300, true},
        {1, "Platform folder game", platform, "a.nes", 200},
        {2, "Catalogue platform folder game", games() / "GBA", "b.nes", 100},
    });
    dir.write(relative(platform / "0000005" / "e.nes"), "another game");
    dir.write(relative(platform / "notes.txt"), "the user's");
    dir.write(relative(otherGame / "f.gba"), "another game");
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(3));

    ASSERT_TRUE(removeFirstTile());
    ASSERT_TRUE(waitForTiles(2));
    const auto ownGone = [&](const QJsonObject&) { return !fs::exists(platform / "0000003"); };
    EXPECT_TRUE(ownGone(orvane.waitFor("windows", ownGone))) << "the game's own folder stayed";

    for (int tiles : {1, 0}) {
        ASSERT_TRUE(removeFirstTile());
        ASSERT_TRUE(waitForTiles(tiles));
        orvane.waitFor("widget QtToast", isVisible);
        waitMs(300);
        orvane.screenshot(QString("library-higher-download-folder-%1").arg(tiles));
    }
    EXPECT_EQ(gameRows(database()), 0);
    for (const fs::path& file : {platform / "a.nes", platform / "0000005" / "e.nes", platform / "notes.txt",
                                 games() / "GBA" / "b.nes", otherGame / "f.gba"})
        EXPECT_TRUE(fs::exists(file)) << file << " was deleted";
    EXPECT_EQ(occurrences(log(), "W | " + std::string("游戏已从游戏库删除，它的文件夹不是这个游戏自己的文件夹")), 2u)
        << log();
}

// A table page of the library file is damaged where schema sync does not look: the
// file is moved aside as it is, the program starts with a fresh library and says so
// once.
TEST_F(Library, ALibraryWithADamagedPageIsMovedAsideAtStart)
{
    writeLibrary({}, 2000);
    std::string bytes = testsupport::readFile(database());
    constexpr size_t kPage = 4096;
    ASSERT_GT(bytes.size(), 40 * kPage);
    const size_t middle = bytes.size() / 2 / kPage * kPage;
    std::fill_n(bytes.begin() + static_cast<long>(middle), 100, '\0');
    std::ofstream(database(), std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_NE(integrityOf(database()), "ok") << "the fixture is not damaged";

    ASSERT_TRUE(orvane.start()) << "the program did not get as far as its automation socket";
    const QString told = answerStartMessage();
    EXPECT_TRUE(told.contains(QString::fromUtf8("已损坏"))) << told.toStdString();
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << log();
    ASSERT_TRUE(showMyGames(0));
    orvane.screenshot("library-damaged-fresh");
    EXPECT_EQ(integrityOf(database()), "ok");
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(orvane.dataDir())) {
        if (entry.path().filename().string().rfind("orvane.db.damaged-", 0) == 0)
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(testsupport::readFile(aside.front()), bytes) << "the damaged file is kept as it was";

    // The next start finds the fresh library and says nothing.
    orvane.stop();
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    EXPECT_FALSE(isVisible(orvane.widget("qt_msgbox_label")));
}

// Another program holds the library locked while the program runs: the page keeps its
// tiles, the cause is told once however often the page reads again, and a removal
// says why nothing was removed.
TEST_F(Library, ALockedLibraryIsToldOnceAndThePageKeepsItsTiles)
{
    const fs::path folder = games() / "LocalGame" / "FC";
    writeLibrary({
        {1, "Alpha", folder / "0000001", "a.nes", 300},
        {2, "Bravo", folder / "0000002", "b.nes", 200},
    });
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(2));

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(database().c_str(), &holder), SQLITE_OK);
    ASSERT_TRUE(e2e::execSql(holder, "BEGIN EXCLUSIVE")) << sqlite3_errmsg(holder);
    const std::string cause = "E | " + std::string("游戏库数据库正被另一个程序占用");

    // A change of order reads the library again, twice.
    ASSERT_TRUE(orvane.request("click pageMyGame/btnOrderByName")["ok"].toBool());
    const QJsonObject told = orvane.waitFor("widget QtToast", isVisible);
    orvane.screenshot("library-locked");
    EXPECT_TRUE(told["text"].toString().contains(QString::fromUtf8("另一个程序占用"))) << told["text"].toString().toStdString();
    EXPECT_EQ(tilesShown(), 2) << "the page lost its tiles";
    orvane.waitFor("widget QtToast", [](const QJsonObject& toast) { return !isVisible(toast); });
    const size_t failedReads = occurrences(log(), "library database failed");
    ASSERT_TRUE(orvane.request("click pageMyGame/btnOrderByTime")["ok"].toBool());
    // The page reads again, waits for the lock a while and fails again.
    ASSERT_TRUE(testsupport::waitFor([&] { return occurrences(log(), "library database failed") > failedReads; }))
        << log();
    EXPECT_EQ(tilesShown(), 2);
    EXPECT_EQ(occurrences(log(), cause), 1u) << log();
    EXPECT_EQ(log().find("操作失败"), std::string::npos) << log();

    // A removal meets the same lock: nothing goes, and the user learns why.
    ASSERT_TRUE(removeFirstTile());
    EXPECT_TRUE(orvane.waitFor("widget QtToast", isVisible)["text"].toString().contains(QString::fromUtf8("另一个程序占用")));
    EXPECT_EQ(tilesShown(), 2);
    EXPECT_TRUE(fs::exists(folder / "0000001" / "a.nes"));
    EXPECT_EQ(occurrences(log(), cause), 2u) << log();

    e2e::execSql(holder, "COMMIT");
    sqlite3_close(holder);
    ASSERT_TRUE(removeFirstTile());
    EXPECT_TRUE(waitForTiles(1));
    EXPECT_EQ(gameRows(database()), 1);
}

struct ReadOnlyLayout {
    const char* label;
    const char* downloads; // SQL that gives the download list its layout and rows
};

class ReadOnlyLibrary : public Library, public ::testing::WithParamInterface<ReadOnlyLayout> {};

// A library file the user may only read (0444, the program not run as root), in
// the layout of this version or of an older one that lacks columns this one added:
// the start says so with the file's place, the games and downloads are listed, and
// a removal says why nothing changed.
TEST_P(ReadOnlyLibrary, IsToldAtStartListedAndToldOnAWrite)
{
    const fs::path folder = games() / "LocalGame" / "FC";
    writeLibrary({
        {1, "Alpha", folder / "0000001", "a.nes", 300},
        {2, "Bravo", folder / "0000002", "b.nes", 200},
    });
    alterLibrary(GetParam().downloads);
    // The program runs as an ordinary user who owns the home folder but not the file.
    constexpr uid_t kUser = 65534;
    constexpr gid_t kGroup = 65534;
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::others_exec | fs::perms::group_exec);
    fs::create_directories(dir / "home" / "run");
    for (const auto& entry : fs::recursive_directory_iterator(dir / "home"))
        ASSERT_EQ(::chown(entry.path().c_str(), kUser, kGroup), 0);
    ASSERT_EQ(::chown((dir / "home").c_str(), kUser, kGroup), 0);
    ASSERT_EQ(::chown(database().c_str(), 0, 0), 0);
    fs::permissions(database(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directories(e2e::screenshotFolder());
    orvane.process().setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kGroup) != 0 || ::setuid(kUser) != 0)
            ::_exit(126);
    });

    ASSERT_TRUE(orvane.start());
    const QString told = answerStartMessage();
    EXPECT_TRUE(told.contains(QString::fromUtf8("只读"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromStdString(database().string()))) << told.toStdString();
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(2));

    ASSERT_TRUE(removeFirstTile());
    const QJsonObject toast = orvane.waitFor("widget QtToast", isVisible);
    orvane.screenshot(QString("library-read-only-removal-%1").arg(GetParam().label));
    EXPECT_TRUE(toast["text"].toString().contains(QString::fromUtf8("只读"))) << toast["text"].toString().toStdString();
    waitMs(500);
    EXPECT_EQ(tilesShown(), 2);
    EXPECT_EQ(gameRows(database()), 2);
    EXPECT_TRUE(fs::exists(folder / "0000001" / "a.nes")) << "the files went while the row stayed";

    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    const auto bothListed = [](const QJsonObject& list) { return list["count"].toInt() == 2; };
    EXPECT_TRUE(bothListed(orvane.waitFor("widget lstDownload", bothListed))) << "the downloads are not listed";
    EXPECT_EQ(log().find("操作失败"), std::string::npos) << log();
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ReadOnlyLibrary,
    // Each with a finished download and an unfinished one, whose restore would store
    // it again (paused).
    ::testing::Values(
        ReadOnlyLayout{"current", "INSERT INTO DownloadTask VALUES (1, 'Alpha', 10, 10, 7, '', 1, 1, '1.zip', ''),"
                                  " (2, 'Bravo', 4, 10, 4, '', 1, 2, '2.zip', '')"},
        ReadOnlyLayout{"older", "ALTER TABLE DownloadTask DROP COLUMN reason;"
                                " ALTER TABLE DownloadTask DROP COLUMN file_name;"
                                " INSERT INTO DownloadTask VALUES (1, 'Alpha', 10, 10, 7, '', 1, 1),"
                                " (2, 'Bravo', 4, 10, 3, '', 1, 2)"}),
    [](const auto& info) { return std::string(info.param.label); });

struct LaunchLook {
    const char* label;
    const char* settings;
    const char* cause; // why the emulator did not arrive, as the user reads it, after the
                       // words of a failed download of it
    const char* play;  // the tile's button
};

class ImportedGameLaunch : public Library, public ::testing::WithParamInterface<LaunchLook> {};

// An imported game whose emulator cannot be fetched: its "启动" turns into the
// emulator's download, which fails with its cause told; the tile offers "启动" again
// (an imported game has nothing to get), and once the service answers, the same
// button fetches the emulator and then plays the game.
TEST_P(ImportedGameLaunch, KeepsItsOwnStateWhenTheEmulatorCannotBeFetched)
{
    const LaunchLook& c = GetParam();
    dir.write(relative(orvane.dataDir() / "orvane.cfg"), std::string("[Set]\nCheckUpdate=0\n") + c.settings);
    writeLibrary({{1, "Own game", games() / "LocalGame" / "FC" / "0000001", "a.nes", 100}});
    ASSERT_TRUE(service.misbehave({{"fail", {{"/files/emulators/1250001.zip", 404}}}}));
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(1));
    const QString button = "pageMyGame/lstMyGame/btnDownload";
    const QString play = QString::fromUtf8(c.play);
    const auto playable = [&play](const QJsonObject& shown) { return shown["text"].toString() == play; };
    ASSERT_TRUE(playable(orvane.widget(button)));

    ASSERT_TRUE(orvane.request("click " + button)["ok"].toBool());
    const std::string told = std::string(c.cause);
    const auto failed = [&](const QJsonObject&) { return log().find(told) != std::string::npos; };
    ASSERT_TRUE(failed(orvane.waitFor("windows", failed))) << "the failure was not told: " << log();
    waitMs(800); // the toast slides in
    orvane.screenshot(QString("imported-emulator-failed-%1").arg(c.label));
    const QJsonObject shown = orvane.waitFor("widget " + button, playable, std::chrono::seconds(5));
    EXPECT_EQ(shown["text"].toString().toStdString(), c.play);

    ASSERT_TRUE(service.misbehave({}));
    ASSERT_TRUE(orvane.request("click " + button)["ok"].toBool());
    const fs::path emulator = orvane.dataDir() / "Emulator/FC/StandinFC";
    const auto arrived = [&](const QJsonObject& shown) {
        return fs::exists(emulator / "standin-emulator") && playable(shown);
    };
    ASSERT_TRUE(arrived(orvane.waitFor("widget " + button, arrived))) << "the emulator did not arrive";
    ASSERT_TRUE(orvane.request("click " + button)["ok"].toBool());
    const auto played = [&](const QJsonObject&) { return fs::exists(emulator / "standin-run.json"); };
    EXPECT_TRUE(played(orvane.waitFor("windows", played))) << "the game did not start";
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ImportedGameLaunch,
    ::testing::Values(LaunchLook{"light", "Theme=1\nNextLang=1\n", "”下载失败。服务器上找不到要下载的文件（HTTP 404）", "启动"},
                      LaunchLook{"dark", "Theme=2\nNextLang=1\n", "”下载失败。服务器上找不到要下载的文件（HTTP 404）", "启动"},
                      LaunchLook{"english", "Theme=1\nNextLang=2\n",
                                 "” failed. The file to download is not on the server (HTTP 404)", "Play"}),
    [](const auto& info) { return std::string(info.param.label); });

struct MissingLook {
    const char* label;
    const char* settings;
    const char* tileSays;   // in the cover's tool tip
    const char* launchSays; // in the launch's error
};

class MissingGameFiles : public Library, public ::testing::WithParamInterface<MissingLook> {};

// The download folder is the mount point of a disk that is not mounted, an empty
// plain folder, when the program starts. Every game stays in the library with the
// name the user gave it; its tile says its files are missing, and "启动" says so in
// words without fetching an emulator for it. Once the disk is back, the page shown
// again shows the games whole.
TEST_P(MissingGameFiles, StayListedAndSayWhatIsMissing)
{
    const MissingLook& c = GetParam();
    dir.write(relative(orvane.dataDir() / "orvane.cfg"), std::string("[Set]\nCheckUpdate=0\n") + c.settings);
    const fs::path folder = games() / "LocalGame" / "FC";
    writeLibrary({
        {1, "我起的名字", folder / "0000001", "a.nes", 200},
        {2, "Bravo", folder / "0000002", "b.nes", 100},
    });
    fs::rename(games(), dir / "unplugged-disk");
    fs::create_directories(games());
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(2));
    const QString cover = "pageMyGame/lstMyGame/lbl";
    const auto saysMissing = [&c](const QJsonObject& label) {
        return label["toolTip"].toString().contains(QString::fromUtf8(c.tileSays));
    };
    const QJsonObject missing = orvane.waitFor("widget " + cover, saysMissing);
    orvane.screenshot(QString("library-files-missing-%1").arg(c.label));
    ASSERT_TRUE(saysMissing(missing)) << missing["toolTip"].toString().toStdString();
    EXPECT_TRUE(missing["toolTip"].toString().contains(QString::fromStdString((folder / "0000001" / "a.nes").string())));

    ASSERT_TRUE(orvane.request("click pageMyGame/lstMyGame/btnDownload")["ok"].toBool());
    const auto told = [&c](const QJsonObject& toast) {
        return isVisible(toast) && toast["text"].toString().contains(QString::fromUtf8(c.launchSays));
    };
    const QJsonObject toast = orvane.waitFor("widget QtToast", told);
    waitMs(800); // the toast slides in
    orvane.screenshot(QString("library-files-missing-launch-%1").arg(c.label));
    EXPECT_TRUE(told(toast)) << toast["text"].toString().toStdString();
    EXPECT_TRUE(toast["text"].toString().contains(QString::fromUtf8("我起的名字")));
    EXPECT_EQ(log().find("need download emu"), std::string::npos) << "an emulator was fetched for missing files";
    EXPECT_EQ(gameRows(database()), 2);

    // The disk is mounted again.
    fs::remove_all(games());
    fs::rename(dir / "unplugged-disk", games());
    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    ASSERT_TRUE(showMyGames(2));
    const auto whole = [](const QJsonObject& label) { return label["toolTip"].toString().isEmpty(); };
    EXPECT_TRUE(whole(orvane.waitFor("widget " + cover, whole)));
    waitMs(300);
    orvane.screenshot(QString("library-files-back-%1").arg(c.label));
    EXPECT_EQ(gameRows(database()), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, MissingGameFiles,
    ::testing::Values(MissingLook{"light", "Theme=1\nNextLang=1\n", "找不到这些文件", "找不到游戏文件"},
                      MissingLook{"dark", "Theme=2\nNextLang=1\n", "找不到这些文件", "找不到游戏文件"},
                      MissingLook{"english", "Theme=1\nNextLang=2\n", "These files cannot be found",
                                  "cannot be found"}),
    [](const auto& info) { return std::string(info.param.label); });

// The download folder moved since: four of seven games lie outside it with their
// files. The rescan says how many would leave the list and, on Enter (Cancel), keeps
// them; confirmed with OK, it rebuilds the list from the download folder and leaves
// the files outside where they are.
TEST_F(Library, ARescanAsksBeforeGamesOutsideTheDownloadFolderLeave)
{
    const fs::path here = games() / "LocalGame" / "FC";
    const fs::path old = dir / "old-download-folder" / "LocalGame" / "FC";
    writeLibrary({
        {1, "Alpha", here / "0000001", "a.nes", 700},
        {2, "Bravo", here / "0000002", "b.nes", 600},
        {3, "Charlie", here / "0000003", "c.nes", 500},
        {4, "Delta", old / "0000004", "d.nes", 400},
        {5, "Echo", old / "0000005", "e.nes", 300},
        {6, "Foxtrot", old / "0000006", "f.nes", 200},
        {7, "Golf", old / "0000007", "g.nes", 100},
    });
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(7));

    const auto asked = [](const QJsonObject& label) { return isVisible(label); };
    ASSERT_TRUE(clickScan());
    const QJsonObject question = orvane.waitFor("widget qt_msgbox_label", asked);
    orvane.screenshot("library-rescan-question");
    ASSERT_TRUE(isVisible(question)) << "the rescan did not ask";
    EXPECT_TRUE(question["text"].toString().contains(QString::fromUtf8("有 4 个游戏")))
        << question["text"].toString().toStdString();
    ASSERT_TRUE(orvane.request("key Return")["ok"].toBool());
    ASSERT_TRUE(waitForLog("rescan cancelled")) << log();
    EXPECT_EQ(tilesShown(), 7);
    EXPECT_EQ(gameRows(database()), 7);

    ASSERT_TRUE(clickScan());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget qt_msgbox_label", asked)));
    ASSERT_TRUE(orvane.request("click MessageBox/btnOk")["ok"].toBool());
    ASSERT_TRUE(waitForLog("rescan done")) << log();
    EXPECT_TRUE(waitForTiles(3));
    orvane.screenshot("library-rescan-confirmed");
    EXPECT_EQ(gameRows(database()), 3);
    EXPECT_TRUE(fs::exists(old / "0000004" / "d.nes"));
}

// A download whose unpack was cut short left its archive and part of what it holds:
// the rescan does not take the game for a playable one.
TEST_F(Library, ARescanLeavesAGameWhoseUnpackWasCutShortUninstalled)
{
    writeLibrary({{1, "Alpha", games() / "LocalGame" / "FC" / "0000001", "a.nes", 100}});
    // The demo catalogue's first game is a PS game, delivered as an archive of a cue
    // sheet and its disc image.
    const fs::path unpacking = games() / "PS" / "1000001";
    dir.write(relative(unpacking / "1000001.zip"), std::string(4096, 'z'));
    dir.write(relative(unpacking / "game.cue"), "FILE \"game.bin\" BINARY\n");
    dir.write(relative(unpacking / "game.bin"), std::string(100, 'b'));
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(1));

    ASSERT_TRUE(clickScan());
    ASSERT_TRUE(waitForLog("rescan done")) << log();
    orvane.screenshot("library-rescan-unpack-cut-short");
    EXPECT_EQ(tilesShown(), 1) << "a game whose unpack was cut short is offered to play";
    EXPECT_EQ(gameRows(database()), 1);
    EXPECT_TRUE(fs::exists(unpacking / "1000001.zip"));
}

// One row whose file list is no JSON: every other game and download is shown, the
// user is told once however often the library is read, and a rescan mends the row.
TEST_F(Library, AnUnreadableRowIsSkippedToldOnceAndMendedByARescan)
{
    const fs::path folder = games() / "LocalGame" / "FC";
    writeLibrary({
        {1, "Alpha", folder / "0000001", "a.nes", 300},
        {2, "Bravo", folder / "0000002", "b.nes", 200},
        {3, "Charlie", folder / "0000003", "c.nes", 100},
    });
    alterLibrary("UPDATE Game SET filenames = 'b.nes' WHERE id = 2");
    alterLibrary("INSERT INTO DownloadTask VALUES (1, 'Alpha', 10, 10, 7, '', 1, 1, '1.zip', '')");
    ASSERT_TRUE(orvane.start());
    // Told as the window comes up, where the first read meets the row; the picture
    // once the toast has slid down into the window.
    std::optional<int> windowTop;
    orvane.waitFor("windows", [&windowTop](const QJsonObject& answer) {
        for (const QJsonValue& window : answer["windows"].toArray()) {
            if (window["class"].toString() == "MainWindow")
                windowTop = window["y"].toInt();
        }
        return windowTop.has_value();
    });
    ASSERT_TRUE(windowTop) << "no main window";
    const QJsonObject toast = orvane.waitFor("widget QtToast", [top = *windowTop](const QJsonObject& widget) {
        return isVisible(widget) && widget["y"].toInt() > top;
    });
    orvane.screenshot("library-unreadable-row");
    EXPECT_TRUE(toast["text"].toString().contains(QString::fromUtf8("无法读取"))) << toast["text"].toString().toStdString();
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(2)) << log();
    EXPECT_EQ(occurrences(log(), "row 2 of table Game cannot be read"), 1u) << log();

    ASSERT_TRUE(orvane.request("click btnDownloadMgr")["ok"].toBool());
    EXPECT_TRUE(isVisible(orvane.waitFor("widget lstDownload/lblSpeed", isVisible))) << "the download page is empty";
    ASSERT_TRUE(orvane.request("click btnMyGame")["ok"].toBool());
    ASSERT_TRUE(orvane.request("click pageMyGame/btnOrderByName")["ok"].toBool());
    EXPECT_TRUE(waitForTiles(2));
    EXPECT_EQ(occurrences(log(), "E | " + std::string("游戏库中有无法读取的记录")), 1u) << log();
    EXPECT_EQ(log().find("操作失败"), std::string::npos) << log();

    ASSERT_TRUE(clickScan());
    ASSERT_TRUE(waitForLog("rescan done")) << log();
    EXPECT_TRUE(waitForTiles(3));
    EXPECT_EQ(gameRows(database()), 3);
}

} // namespace
