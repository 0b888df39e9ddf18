// What the real program deletes, and what it says it did: only what it can show it
// made, from what it recorded when it made it. A folder that was there before a get
// keeps the user's files, also after a second get; a folder made again where no birth
// time tells it apart is not the program's; entries of the removal journal and an
// unpacking's list lead nowhere outside through a link; a removal cut off while its
// disk goes away waits for the disk, and a removal while the disk is away says the
// files stay; nothing in the journal folder holds the start; the cache clearing
// leaves the window answering. Screenshots of each step land in the build folder's
// e2e-screenshots.

#include "library_fixture.h"

#include "support/hostile_files.h"
#include "support/stall_meter.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using e2e::gameRows;
using e2e::isVisible;

// A Game Boy Advance game of one small ROM file, kept as it is downloaded.
constexpr const char* kGbaGameName = "龙之大冒险";
constexpr int kGbaGameId = 1000002;
constexpr int kGbaPlatform = 120;

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// The names below the folder, relative to it, folders ending in "/".
std::vector<std::string> namesBelow(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().lexically_relative(folder).string() + (it->is_directory() ? "/" : ""));
    std::sort(names.begin(), names.end());
    return names;
}

// The download folder's disk goes away: an empty folder on another file system (the
// mount point of a disk that is not mounted, as the program sees it) stands in its
// place until comeBack().
class AwayDisk {
public:
    explicit AwayDisk(fs::path folder) : folder_(std::move(folder))
    {
        struct stat here {}, shm {};
        if (::stat(folder_.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev)
            return;
        mountPoint_ = fs::path("/dev/shm") / ("orvane-away-" + std::to_string(::getpid()));
        fs::create_directories(mountPoint_);
        fs::rename(folder_, away());
        fs::create_directory_symlink(mountPoint_, folder_);
    }
    ~AwayDisk()
    {
        comeBack();
        std::error_code error;
        if (!mountPoint_.empty())
            fs::remove_all(mountPoint_, error);
    }
    AwayDisk(const AwayDisk&) = delete;
    AwayDisk& operator=(const AwayDisk&) = delete;

    // False when no other file system was at hand.
    bool isAway() const { return !mountPoint_.empty() && fs::is_symlink(folder_); }

    void comeBack()
    {
        if (!isAway())
            return;
        fs::remove(folder_);
        fs::rename(away(), folder_);
    }

private:
    fs::path away() const { return folder_.parent_path() / (folder_.filename().string() + ".unplugged"); }

    fs::path folder_;
    fs::path mountPoint_;
};

class ProgramsOwn : public e2e::Library {
protected:
    fs::path journal() const { return orvane.dataDir() / "removals"; }
    size_t journalEntries() const
    {
        size_t entries = 0;
        std::error_code error;
        for (fs::directory_iterator it(journal(), error), end; !error && it != end; it.increment(error))
            entries += it->path().extension() == ".json";
        return entries;
    }

    bool waitUntil(const std::function<bool()>& holds)
    {
        const auto done = [&holds](const QJsonObject&) { return holds(); };
        return done(orvane.waitFor("windows", done));
    }

    // The toast on the screen once its text holds the part; its text.
    QString toastSaying(const QString& part)
    {
        const auto says = [&part](const QJsonObject& toast) {
            return isVisible(toast) && toast["text"].toString().contains(part);
        };
        return orvane.waitFor("widget QtToast", says)["text"].toString();
    }

    // Gets the GBA game and waits until "我的游戏" lists it; `again`: the search page
    // still shows it from the get before.
    void getGbaGame(bool again = false)
    {
        if (again) {
            ASSERT_TRUE(orvane.request("click btnClassify")["ok"].toBool());
            ASSERT_NO_FATAL_FAILURE(e2e::getFoundGame(orvane));
        } else {
            ASSERT_NO_FATAL_FAILURE(e2e::getGame(orvane, kGbaGameName));
        }
        ASSERT_TRUE(orvane.request("click btnMyGame")["ok"].toBool());
        const auto listed = [](const QJsonObject& list) { return isVisible(list) && list["count"].toInt() == 1; };
        ASSERT_TRUE(listed(orvane.waitFor("widget pageMyGame/lstMyGame", listed))) << "the game did not arrive";
    }
};

// A folder of the user's where the game goes, with a file of theirs in it: the get
// puts the game there, and its removal takes the game's file only, keeps the folder
// and the user's file, and says so. Got again into the folder kept, the game is
// removed the same way: the folder the removal left is still not the program's.
TEST_F(ProgramsOwn, AFolderThatWasThereBeforeTheGetKeepsTheUsersFiles)
{
    const fs::path folder = games() / "GBA" / std::to_string(kGbaGameId);
    dir.write(relative(folder / "my-notes.txt"), "the user's");
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));

    for (const char* round : {"first", "again"}) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(getGbaGame(std::string(round) == "again"));
        ASSERT_GT(namesBelow(folder).size(), 1u) << "the game's file is not in the folder";
        ASSERT_TRUE(removeFirstTile());
        const QString told = toastSaying(utf8("只删除了本程序放入的文件"));
        waitMs(300);
        orvane.screenshot(QString("own-files-folder-there-before-%1").arg(round));
        EXPECT_TRUE(told.contains(QString::fromStdString(folder.string()))) << told.toStdString();
        EXPECT_EQ(namesBelow(folder), std::vector<std::string>{"my-notes.txt"});
        EXPECT_EQ(testsupport::readFile(folder / "my-notes.txt"), "the user's");
        EXPECT_EQ(gameRows(database()), 0);
    }
}

// A numbered folder of the user's in the local-game folder, with their notes beside
// the ROM: the rescan takes it in as a game, moving its files into the game's folder,
// and the game's removal keeps what the user put there.
TEST_F(ProgramsOwn, ARescanAdoptingTheUsersNumberedFolderKeepsTheirFiles)
{
    const fs::path users = games() / "LocalGame" / "FC" / "7";
    const fs::path adopted = games() / "LocalGame" / "FC" / "0000007";
    dir.write(relative(users / "a.nes"), "the user's game");
    dir.write(relative(users / "notes.txt"), "the user's");
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(0));
    ASSERT_TRUE(clickScan());
    ASSERT_TRUE(waitForLog("rescan done")) << log();
    ASSERT_TRUE(waitForTiles(1));
    ASSERT_TRUE(fs::exists(adopted / "notes.txt"));

    ASSERT_TRUE(removeFirstTile());
    toastSaying(utf8("文件夹和其他文件已保留"));
    EXPECT_EQ(testsupport::readFile(adopted / "notes.txt"), "the user's");
    EXPECT_EQ(testsupport::readFile(adopted / "a.nes"), "the user's game");
    EXPECT_EQ(gameRows(database()), 0);
}

// A file system that keeps no birth time gives a folder made again the inode of the
// one deleted: the game's folder, deleted by the user and made again with a file of
// theirs, has the identity the program recorded. It is not the program's folder all
// the same: the removal takes nothing of it and says why.
TEST_F(ProgramsOwn, AFolderMadeAgainWithoutBirthTimeIsNotTheProgramsOwn)
{
    QProcessEnvironment noBirthTime;
    noBirthTime.insert("LD_PRELOAD", NO_BIRTH_TIME_LIBRARY);
    noBirthTime.insert("ASAN_OPTIONS", "verify_asan_link_order=0");
    const fs::path folder = games() / "GBA" / std::to_string(kGbaGameId);
    ASSERT_TRUE(orvane.start(noBirthTime));
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_NO_FATAL_FAILURE(getGbaGame());
    orvane.stop();

    fs::remove_all(folder);
    dir.write(relative(folder / "mine.txt"), "the user's");
    struct stat made {};
    ASSERT_EQ(::stat(folder.c_str(), &made), 0);
    // The inode the file system gave again.
    alterLibrary("UPDATE Game SET folder_device = " + std::to_string(made.st_dev)
                 + ", folder_inode = " + std::to_string(made.st_ino) + " WHERE id = " + std::to_string(kGbaGameId));

    ASSERT_TRUE(orvane.start(noBirthTime));
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(1));
    ASSERT_TRUE(removeFirstTile());
    toastSaying(utf8("已被换成了别的文件夹或链接"));
    waitMs(300);
    orvane.screenshot("own-files-folder-made-again-without-birth-time");
    EXPECT_EQ(testsupport::readFile(folder / "mine.txt"), "the user's");
    EXPECT_EQ(gameRows(database()), 0);
}

// The journal of removals names folders outside anything the program made: one to
// empty (the user's documents), a file in it, and a game whose folder lies outside
// the download folder with a token that folder does not carry. The game's own folder
// holds a link to the documents and an unpacking's list naming a file through it.
// The start finishes every entry and deletes nothing outside: only the temporary file
// the unpacking left in the game's folder, and its list, go.
TEST_F(ProgramsOwn, HostileJournalEntriesAndALinkInsideDeleteNothingOutside)
{
    const fs::path own = games() / "LocalGame" / "FC" / "0000001";
    const fs::path documents = dir / "home" / "Documents";
    const fs::path elsewhere = dir / "home" / "Elsewhere" / "GBA" / "1000003";
    writeLibrary({{1, "Own game", own, "a.nes", 100, true}});
    dir.write(relative(documents / "letter.doc"), "the user's");
    dir.write(relative(documents / "sub" / "victim.doc"), "the user's");
    dir.write(relative(elsewhere / "saved.txt"), "the user's");
    fs::create_directory_symlink(documents, own / "lnk");
    dir.write(relative(own / ".orvane-unpack-0123456789ab"), "half of a file");
    dir.write(relative(own / ".orvane-unpack-list-0123456789ab"),
              std::string("F\0.orvane-unpack-0123456789ab\0lnk/sub/victim.doc\0", 49));
    struct stat there {};
    ASSERT_EQ(::stat(elsewhere.c_str(), &there), 0);
    const nlohmann::json files = {{"files", {(documents / "letter.doc").string()}},
                                  {"volumesOf", nlohmann::json::array()},
                                  {"leftoversIn", {own.string()}},
                                  {"emptied", {documents.string()}},
                                  {"romPath", games().string()}};
    nlohmann::json game = {{"files", nlohmann::json::array()}, {"volumesOf", nlohmann::json::array()},
                           {"leftoversIn", nlohmann::json::array()}, {"emptied", nlohmann::json::array()},
                           {"romPath", games().string()}};
    game["game"] = {{"id", 1000003}, {"save_menu", elsewhere.string()}, {"emu_type", kGbaPlatform}, {"type", 1},
                    {"filenames", nlohmann::json::array()}, {"folder_made", 1}, {"folder_device", there.st_dev},
                    {"folder_inode", there.st_ino}, {"folder_born", 0}, {"folder_token", "forged"}};
    dir.write(relative(journal() / "00000000000000000001-1-0.json"), files.dump());
    dir.write(relative(journal() / "00000000000000000002-1-0.json"), game.dump());

    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    EXPECT_TRUE(waitUntil([&] { return journalEntries() == 0; })) << log();

    EXPECT_EQ(namesBelow(documents), (std::vector<std::string>{"letter.doc", "sub/", "sub/victim.doc"}));
    EXPECT_EQ(testsupport::readFile(elsewhere / "saved.txt"), "the user's");
    EXPECT_FALSE(fs::exists(own / ".orvane-unpack-0123456789ab"));
    EXPECT_FALSE(fs::exists(own / ".orvane-unpack-list-0123456789ab"));
    EXPECT_TRUE(fs::exists(own / "a.nes"));
    ASSERT_TRUE(showMyGames(1));
}

// What stands in a journal entry's place and is no file the program wrote (a FIFO
// nobody writes to, a folder, a device, a file it may not read) never holds the start:
// the window comes, and the log says what was left as it is.
TEST_F(ProgramsOwn, AJournalEntryThatIsNoFileNeverHoldsTheStart)
{
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, journal() / "00000000000000000001-1-0.json", &why)) << why;
        ASSERT_TRUE(orvane.start());
        EXPECT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible))) << "the window did not come";
        EXPECT_TRUE(waitForLog("is no regular file")) << log();
        orvane.stop();
        fs::remove_all(journal());
    }
}

// The program is killed while it deletes a large game's files, and at the next start
// the game's disk is away (an empty mount point in its place): the removal waits in
// the journal. The disk back, a rescan does not take the half-removed folder for a
// game, and the next start finishes the removal.
TEST_F(ProgramsOwn, AKilledRemovalWaitsForItsDiskAndIsFinishedOnceItIsBack)
{
    const fs::path own = games() / "LocalGame" / "FC" / "0000001";
    ASSERT_NO_FATAL_FAILURE(killInTheMiddleOfALargeRemoval(own, 40000));
    ASSERT_EQ(journalEntries(), 1u);

    AwayDisk away(games());
    if (!away.isAway())
        GTEST_SKIP() << "no second file system for an empty mount point";
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    EXPECT_TRUE(waitForLog("waits until its folder can be reached")) << log();
    EXPECT_EQ(journalEntries(), 1u);

    away.comeBack();
    ASSERT_TRUE(showMyGames(0));
    ASSERT_TRUE(clickScan());
    ASSERT_TRUE(waitForLog("rescan done")) << log();
    orvane.screenshot("own-files-rescan-after-the-disk-came-back");
    EXPECT_EQ(tilesShown(), 0) << "the half-removed folder was taken for a game";
    EXPECT_EQ(gameRows(database()), 0);
    orvane.stop();

    ASSERT_TRUE(orvane.start());
    EXPECT_TRUE(waitUntil([&] { return !fs::exists(own); })) << filesBelow(own) << " files left";
    EXPECT_TRUE(waitUntil([&] { return journalEntries() == 0; }));
    EXPECT_TRUE(fs::exists(own.parent_path()));
}

struct AwayLook {
    const char* label;
    const char* settings;
    const char* asked; // in the question
    const char* told;  // in the toast that follows
};

class RemovalWhileTheDiskIsAway : public ProgramsOwn, public ::testing::WithParamInterface<AwayLook> {};

// The game's disk is away (an empty mount point in its place) and its tile says its
// files cannot be found: the removal's question says they will not be deleted, and
// after it the game leaves the library with a warning that its files stay where they
// are, never a success. The disk back, the files are there and no removal waits.
TEST_P(RemovalWhileTheDiskIsAway, SaysTheFilesStay)
{
    const AwayLook& c = GetParam();
    dir.write(relative(orvane.dataDir() / "orvane.cfg"), std::string("[Set]\nCheckUpdate=0\n") + c.settings);
    const fs::path own = games() / "LocalGame" / "FC" / "0000001";
    writeLibrary({{1, "我起的名字", own, "a.nes", 100, true}});
    AwayDisk away(games());
    if (!away.isAway())
        GTEST_SKIP() << "no second file system for an empty mount point";
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    ASSERT_TRUE(showMyGames(1));
    const auto missing = [](const QJsonObject& label) { return !label["toolTip"].toString().isEmpty(); };
    ASSERT_TRUE(missing(orvane.waitFor("widget pageMyGame/lstMyGame/lbl", missing)));

    ASSERT_TRUE(orvane.request("click pageMyGame/lstMyGame/btnRemove")["ok"].toBool());
    const QString question = orvane.waitFor("widget qt_msgbox_label", isVisible)["text"].toString();
    orvane.screenshot(QString("own-files-removal-while-away-question-%1").arg(c.label));
    EXPECT_TRUE(question.contains(utf8(c.asked))) << question.toStdString();
    EXPECT_TRUE(question.contains(QString::fromStdString(own.string()))) << question.toStdString();
    ASSERT_TRUE(orvane.request("click btnOk")["ok"].toBool());
    const QString told = toastSaying(utf8(c.told));
    waitMs(800); // the toast slides in
    orvane.screenshot(QString("own-files-removal-while-away-told-%1").arg(c.label));
    EXPECT_TRUE(told.contains(utf8(c.told))) << told.toStdString();
    EXPECT_EQ(gameRows(database()), 0);

    away.comeBack();
    EXPECT_TRUE(fs::exists(own / "a.nes"));
    EXPECT_EQ(journalEntries(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Looks, RemovalWhileTheDiskIsAway,
    ::testing::Values(AwayLook{"light", "Theme=1\nNextLang=1\n", "找不到的文件不会被删除", "文件夹无法访问，文件未删除"},
                      AwayLook{"dark", "Theme=2\nNextLang=1\n", "找不到的文件不会被删除", "文件夹无法访问，文件未删除"},
                      AwayLook{"english", "Theme=1\nNextLang=2\n", "are not deleted", "cannot be reached"}),
    [](const auto& info) { return std::string(info.param.label); });

// Ctrl+Alt+Shift+Del with a large cache: its files go while the window goes on
// answering, a link in the cache is deleted and never followed, and the program
// restarts once they are gone.
TEST_F(ProgramsOwn, TheCacheClearingKeepsTheWindowAnsweringAndFollowsNoLink)
{
    constexpr int kFolders = 100;
    constexpr int kFiles = 100000;
    const fs::path pictures = orvane.dataDir() / "cache" / "pictures";
    const fs::path documents = dir / "home" / "Documents";
    // The first start of a build empties the cache as it starts; the next ones keep it.
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    orvane.stop();
    for (int i = 0; i < kFiles; ++i)
        dir.write(relative(pictures / std::to_string(i % kFolders) / std::to_string(i)), "x");
    dir.write(relative(documents / "letter.doc"), "the user's");
    fs::create_directory_symlink(documents, pictures.parent_path() / "linked");
    const auto foldersLeft = [&pictures] {
        size_t folders = 0;
        std::error_code error;
        for (fs::directory_iterator it(pictures, error), end; !error && it != end; it.increment(error))
            ++folders;
        return folders;
    };
    ASSERT_TRUE(orvane.start());
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));
    orvane.request("stall");

    ASSERT_TRUE(orvane.request("key Ctrl+Alt+Shift+Del")["ok"].toBool());
    bool answeredMidway = false;
    qint64 longest = 0;
    for (;;) {
        const QJsonObject answer = orvane.request("stall");
        if (answer.isEmpty())
            break;
        longest = std::max<qint64>(longest, answer["longestMs"].toInteger());
        const size_t left = foldersLeft();
        answeredMidway = answeredMidway || (left > 0 && left < kFolders);
    }
    ASSERT_TRUE(orvane.attachToRestartedCopy()) << "no restarted copy answered";
    ASSERT_TRUE(isVisible(orvane.waitFor("widget pageFeatured", isVisible)));

    EXPECT_TRUE(answeredMidway) << "the window did not answer while the cache was cleared";
    EXPECT_LE(longest, testsupport::stallAllowance(std::chrono::milliseconds(100)).count());
    EXPECT_FALSE(fs::exists(pictures));
    EXPECT_EQ(testsupport::readFile(documents / "letter.doc"), "the user's");
}

} // namespace
