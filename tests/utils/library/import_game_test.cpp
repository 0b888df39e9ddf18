#include "library_fixture.h"

#include "db/DbUtil.h"
#include "utils/OwnFiles.h"

#include <helmkit/own_folder.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

const QString noGameFile = QStringLiteral("不存在游戏文件");
const QString localGamesFull = QStringLiteral("本地游戏数量已达上限");

db::Game storedGame(uint64_t id)
{
    db::Game game;
    EXPECT_TRUE(DbUtil::getById<db::Game>(id, game)) << id;
    return game;
}

db::Game libraryGame(uint64_t id, int type)
{
    db::Game game;
    game.id = id;
    game.name = "stored";
    game.type = type;
    return game;
}

TEST_F(LibraryTest, ImportTakesTheNextLocalIdAndStoresTheGame)
{
    DbUtil::storage()->replace(libraryGame(41, 2));
    DbUtil::storage()->replace(libraryGame(1000005, 1));
    const auto rom = file("downloads/Super Game.v1.nes", 1024 * 1024 + 512 * 1024);

    ASSERT_TRUE(GameUtil::importGame({rom}, FC, 0, importTarget()));

    const fs::path folder = localGamePath() / "FC/0000042";
    EXPECT_TRUE(fs::exists(folder / "Super Game.v1.nes"));
    EXPECT_TRUE(fs::exists(fs::path(rom.begin(), rom.end()))) << "a file from outside is copied, not moved";
    const db::Game game = storedGame(42);
    EXPECT_EQ(game.save_menu, folder.string());
    EXPECT_EQ(game.filenames, Names{"Super Game.v1.nes"});
    EXPECT_EQ(game.name, "Super Game");
    EXPECT_EQ(game.size, "1.50");
    EXPECT_EQ(game.icon, ":/icon/orvane.png");
    EXPECT_EQ(game.emu_type, FC);
    EXPECT_EQ(game.type, 2);
    EXPECT_TRUE(game.installed);
    EXPECT_GT(game.update_time, 0);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(LibraryTest, ImportCopiesCompanionFilesButListsOnlyTheRoms)
{
    const auto cue = file("cd/Final.Disc.cue", 1024 * 1024);
    const auto bin = file("cd/Final.Disc.bin", 1024 * 1024);

    ASSERT_TRUE(GameUtil::importGame({cue, bin}, PS, 7, importTarget()));

    EXPECT_TRUE(fs::exists(localGamePath() / "PS/0000007/Final.Disc.cue"));
    const db::Game game = storedGame(7);
    EXPECT_EQ(game.filenames, Names{"Final.Disc.bin"});
    EXPECT_EQ(game.name, "Final");
    EXPECT_EQ(game.size, "2.00");
}

TEST_F(LibraryTest, ImportOfAFileAlreadyInPlaceKeepsIt)
{
    const auto rom = file("Games/LocalGame/FC/0000042/a.nes");

    ASSERT_TRUE(GameUtil::importGame({rom}, FC, 42, importTarget()));

    EXPECT_TRUE(fs::exists(localGamePath() / "FC/0000042/a.nes"));
    EXPECT_EQ(storedGame(42).filenames, Names{"a.nes"});
}

// An import records what the program placed, and so what its removal may take: the
// whole folder only when the import's own mkdir made it and copied every file into
// it; files moved in from the local-game tree (a folder of the user's that a rescan
// adopts, with the user's notes) and a folder that was there already stay the user's,
// with only the copies and the folder's mark the program's.
TEST_F(LibraryTest, ImportRecordsWhatTheProgramPlaced)
{
    const struct {
        const char* label;
        std::vector<const char*> files; // below the temporary folder; "Games/..." lies in RomPath
        const char* there;              // a file of the user's already in the game's folder, if any
        int made;
        Names placed;
        FolderRemoval removal;
    } cases[] = {
        {"copied into a folder it made", {"downloads/a.nes", "downloads/a.txt"}, "", 1, {}, FolderRemoval::Delete},
        {"moved in from the user's folder", {"Games/LocalGame/FC/7/a.nes", "Games/LocalGame/FC/7/notes.txt"}, "", 0,
         {helmkit::kFolderMarkName}, FolderRemoval::DeletePlaced},
        {"copied into a folder that was there", {"downloads/a.nes"}, "notes.txt", 0, {"a.nes"},
         FolderRemoval::DeletePlaced},
        {"already in place", {"Games/LocalGame/FC/0000007/a.nes"}, "notes.txt", 0, {}, FolderRemoval::KeepNotMade},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path folder = localGamePath() / "FC/0000007";
        fs::remove_all(folder);
        std::vector<std::wstring> files;
        for (const char* name : c.files)
            files.push_back(file(name));
        if (*c.there)
            file(fs::path("Games/LocalGame/FC/0000007") / c.there);

        const auto game = GameUtil::placeImport(files, FC, 7, importTarget());

        ASSERT_TRUE(game);
        EXPECT_EQ(game->folder_made, c.made);
        EXPECT_EQ(game->folder_placed, c.placed);
        EXPECT_EQ(!game->folder_token.empty(), c.made == 1);
        EXPECT_EQ(OwnFiles::judgeGameFolder(*game, {}, wide(romPath())).removal, c.removal);
    }
}

// A move inside one file system is a rename: the file keeps its inode and needs no
// room. A link is taken over with what it points to (a relative one would point
// elsewhere from its new folder), and the link goes.
TEST_F(LibraryTest, ImportMovesFilesFromInsideTheLocalGameFolder)
{
    const auto inside = file("Games/LocalGame/FC/stray/a.nes");
    struct stat before{};
    ASSERT_EQ(::stat((localGamePath() / "FC/stray/a.nes").c_str(), &before), 0);
    file("elsewhere/b.nes", 7);
    const fs::path link = localGamePath() / "FC/stray/b.nes";
    fs::create_symlink("../../../../elsewhere/b.nes", link);

    ASSERT_TRUE(GameUtil::importGame({inside, wide(link)}, FC, 3, importTarget()));

    struct stat after{};
    ASSERT_EQ(::stat((localGamePath() / "FC/0000003/a.nes").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "copied instead of moved";
    EXPECT_FALSE(fs::exists(localGamePath() / "FC/stray/a.nes"));
    const fs::path linked = localGamePath() / "FC/0000003/b.nes";
    EXPECT_FALSE(fs::is_symlink(linked));
    EXPECT_EQ(fs::file_size(linked), 7u);
    EXPECT_FALSE(fs::is_symlink(link) || fs::exists(link));
    EXPECT_TRUE(fs::exists(dir_ / "elsewhere/b.nes"));
    EXPECT_EQ(storedGame(3).filenames, (Names{"a.nes", "b.nes"}));
}

// Files the user keeps outside the local-game tree but reaches through it (a folder
// link inside it, or ".." after such a link) are copied and stay where they are: where
// a file lies is judged on the path the file system resolves.
TEST_F(LibraryTest, ImportCopiesFilesThatOnlyLookInsideTheLocalGameFolder)
{
    file("own roms/a.nes", 5);
    file("own roms/b.nes", 6);
    fs::create_directories(dir_ / "own roms/sub");
    fs::create_directories(localGamePath() / "FC");
    const fs::path linkedFolder = localGamePath() / "FC/linked";
    fs::create_symlink(dir_ / "own roms", linkedFolder);
    const fs::path linkedSub = localGamePath() / "FC/sub";
    fs::create_symlink(dir_ / "own roms/sub", linkedSub);

    ASSERT_TRUE(GameUtil::importGame({wide(linkedFolder / "a.nes"), wide(linkedSub / ".." / "b.nes")}, FC, 8,
                                     importTarget()));

    EXPECT_TRUE(fs::exists(dir_ / "own roms/a.nes")) << "a file reached through a folder link was moved away";
    EXPECT_TRUE(fs::exists(dir_ / "own roms/b.nes")) << "a file reached through \"..\" after a link was moved away";
    EXPECT_EQ(fs::file_size(localGamePath() / "FC/0000008/a.nes"), 5u);
    EXPECT_EQ(fs::file_size(localGamePath() / "FC/0000008/b.nes"), 6u);
    EXPECT_EQ(storedGame(8).filenames, (Names{"a.nes", "b.nes"}));
}

TEST_F(LibraryTest, ImportCopiesFromASiblingFolderWithALongerName)
{
    file("Games/LocalGame2/FC/b.nes");

    ASSERT_TRUE(GameUtil::importGame({wide(romPath() / "LocalGame2/FC/b.nes")}, FC, 4, importTarget()));

    EXPECT_TRUE(fs::exists(localGamePath() / "FC/0000004/b.nes"));
    EXPECT_TRUE(fs::exists(romPath() / "LocalGame2/FC/b.nes")) << "LocalGame2 is not inside LocalGame";
}

TEST_F(LibraryTest, ImportWithoutRomFilesCopiesNothing)
{
    const auto text = file("dl/readme.txt");

    EXPECT_FALSE(GameUtil::importGame({text, wide(dir_ / "dl/missing.nes")}, FC, 0, importTarget()));

    EXPECT_EQ(toasts, QStringList{noGameFile});
    EXPECT_FALSE(fs::exists(localGamePath()));
    EXPECT_EQ(DbUtil::getMaxLocalGameId(), 0u);
}

TEST_F(LibraryTest, ImportWithAFailedCopyStillCopiesTheRestButStoresNoRow)
{
    // A named pipe cannot be copied.
    const auto first = wide(dir_ / "dl/a.nes");
    const auto second = file("dl/b.nes");
    ASSERT_EQ(mkfifo((dir_ / "dl/a.nes").c_str(), 0600), 0);

    EXPECT_FALSE(GameUtil::importGame({first, second}, FC, 5, importTarget()));

    // The toast names the file, where it was to go and why it could not.
    EXPECT_EQ(toasts, QStringList{QStringLiteral("无法复制文件（这不是普通文件）：%1 → %2")
                                      .arg(QString::fromStdWString(first),
                                           QString::fromStdString((localGamePath() / "FC/0000005").string()))});
    EXPECT_TRUE(fs::exists(localGamePath() / "FC/0000005/b.nes"));
    db::Game none;
    EXPECT_FALSE(DbUtil::getById<db::Game>(5, none));
}

TEST_F(LibraryTest, ImportNeverReachesTheCatalogueIdRange)
{
    DbUtil::storage()->replace(libraryGame(999999, 2));
    DbUtil::storage()->replace(libraryGame(1000000, 1));
    const auto rom = file("dl/a.nes");

    EXPECT_FALSE(GameUtil::importGame({rom}, FC, 0, importTarget()));
    EXPECT_FALSE(GameUtil::importGame({rom}, FC, 1000000, importTarget()));

    EXPECT_EQ(toasts, (QStringList{localGamesFull, localGamesFull}));
    EXPECT_EQ(storedGame(1000000), libraryGame(1000000, 1));
    EXPECT_FALSE(fs::exists(localGamePath()));
}

TEST_F(LibraryTest, ImportOfAnUnknownPlatformGoesStraightUnderLocalGame)
{
    const auto rom = file("dl/a.zip");

    ASSERT_TRUE(GameUtil::importGame({rom}, 147, 0, importTarget()));

    EXPECT_EQ(storedGame(1).save_menu, (localGamePath() / "0000001").string());
}

} // namespace
