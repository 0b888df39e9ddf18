/*
 * Tests how GameUtil settles a game's ROM files: filtering paths by the platform's file endings,
 * filling an empty ROM list from the game's folder, leaving games it must not change, and naming a
 * game's archive. The LibraryTest fixture gives each test a folder dir_, file() for paths that
 * must exist and wide() for a path that must not. Each scan test sets id, emu_type and save_menu
 * on a db::Game, and save_menu is the folder that gets scanned.
 */
#include "library_fixture.h"

#include "db/DbUtil.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Names = std::vector<std::string>;

TEST_F(LibraryTest, FilterKeepsExistingRomFilesInOrderWhateverTheLetterCase)
{
    const std::vector<std::wstring> paths{
        file("g/game.Nes"), file("g/readme.txt"), wide(dir_ / "g/missing.nes"),
        file("g/disc.tar.gz"), file("g/NES"), file("g/游戏.fds"), file("g/Mega: Con.nes"), file("g/nes:notes.txt")};
    // Bare names come back in input order: game.Nes passes whatever its case, missing.nes fails
    // because it does not exist, a name that is only NES has no ending to match, and nes:notes.txt
    // fails because only the end of a name counts.
    EXPECT_EQ(GameUtil::filterRomFiles(paths, FC), (Names{"game.Nes", "disc.tar.gz", "游戏.fds", "Mega: Con.nes"}));
}

TEST_F(LibraryTest, ScanFillsAnEmptyRomListFromTheGameFolder)
{
    file("Games/FC/1000001/b.nes");
    file("Games/FC/1000001/a.nes");
    file("Games/FC/1000001/cover.jpg");
    // A folder whose name ends in .nes must stay out of the list, just as cover.jpg does.
    std::filesystem::create_directories(dir_ / "Games/FC/1000001/saves.nes");

    db::Game game;
    game.id = 1000001;
    game.emu_type = FC;
    game.save_menu = (dir_ / "Games/FC/1000001").string();
    EXPECT_TRUE(GameUtil::scanRomFiles(game));
    // The list comes back sorted, a before b, though b was made first; getRomPaths joins each name
    // to the game folder.
    EXPECT_EQ(game.filenames, (Names{"a.nes", "b.nes"}));
    EXPECT_EQ(GameUtil::getRomPaths(game),
              (std::vector<std::wstring>{wide(dir_ / "Games/FC/1000001/a.nes"), wide(dir_ / "Games/FC/1000001/b.nes")}));
}

// The scan reads each entry's kind from the listing and stats only links; names
// reach the ROM list exactly as the folder holds them, but for a name that is not
// UTF-8: the library cannot store it and the program cannot open the file by it.
TEST_F(LibraryTest, ScanSortsEntriesByKindAndKeepsNamesByteForByte)
{
    namespace fs = std::filesystem;
    const fs::path folder = dir_ / "Games/FC/1000002";
    file("Games/FC/1000002/plain.nes");
    file("Games/elsewhere/target.nes");
    fs::create_directories(dir_ / "Games/elsewhere/folder.nes");
    // A link to a file and a dangling link both count as ROM files, while a link to a folder and a
    // real folder do not.
    fs::create_symlink(dir_ / "Games/elsewhere/target.nes", folder / "linked.nes");
    fs::create_directory_symlink(dir_ / "Games/elsewhere/folder.nes", folder / "linked-folder.nes");
    fs::create_symlink(dir_ / "Games/elsewhere/gone.nes", folder / "dangling.nes");
    fs::create_directories(folder / "folder.nes");
    // A backslash is an ordinary byte of the name and is kept; the next name holds a byte that is
    // not valid UTF-8, and the scan must leave it out.
    std::ofstream(folder / "back\\slash.nes") << "x";
    std::ofstream(folder / "latin1-\xe9.nes") << "x";

    db::Game game;
    game.id = 1000002;
    game.emu_type = FC;
    game.save_menu = folder.string();
    EXPECT_TRUE(GameUtil::scanRomFiles(game));
    // Byte order gives back\\slash, dangling, linked, plain.
    EXPECT_EQ(game.filenames,
              (Names{"back\\slash.nes", "dangling.nes", "linked.nes", "plain.nes"}));
    // Storing the game would throw on a name the library cannot keep, so the test fails if such a
    // name slipped into the list.
    DbUtil::storage()->replace(game);
}

TEST_F(LibraryTest, ScanLeavesGamesItMustNotTouch)
{
    file("Games/FC/7/a.nes");
    db::Game listed;
    listed.id = 7;
    listed.emu_type = FC;
    listed.save_menu = (dir_ / "Games/FC/7").string();
    listed.filenames = {"old.nes"};
    // noId differs from listed only in its zero id and empty list, so the id alone must stop its
    // scan.
    db::Game noId = listed;
    noId.id = 0;
    noId.filenames.clear();

    // A game that already lists files is not rescanned, though a.nes sits in its folder.
    EXPECT_FALSE(GameUtil::scanRomFiles(listed));
    EXPECT_EQ(listed.filenames, Names{"old.nes"});
    EXPECT_FALSE(GameUtil::scanRomFiles(noId));
    EXPECT_TRUE(noId.filenames.empty());
}

TEST_F(LibraryTest, ScanOfAMissingFolderFindsNothing)
{
    db::Game game;
    game.id = 7;
    game.emu_type = FC;
    game.save_menu = (dir_ / "nowhere").string();
    EXPECT_FALSE(GameUtil::scanRomFiles(game));
    EXPECT_TRUE(game.filenames.empty());
    EXPECT_TRUE(GameUtil::getRomPaths(game).empty());
}

struct FileNameCase {
    int type;
    uint64_t id;
    std::string archiveName;
    std::wstring expected;
};

class GameFileName : public ::testing::TestWithParam<FileNameCase> {};

TEST_P(GameFileName, ArcadeGamesKeepTheirArchiveNameWhenItIsAPlainName)
{
    db::Game game;
    game.emu_type = GetParam().type;
    game.id = GetParam().id;
    game.archiveName = GetParam().archiveName;
    EXPECT_EQ(GameUtil::getGameFileName(game), GetParam().expected);
}

// ARCADE and MAMEPlus keep their archive name here, and FC ignores it. A name with folder parts
// (1000004) or an empty one (1000005) falls back to the id followed by .zip.
INSTANTIATE_TEST_SUITE_P(Platforms, GameFileName,
    ::testing::Values(FileNameCase{ARCADE, 1000002, "kof97.zip", L"kof97.zip"},
                      FileNameCase{MAMEPlus, 1000003, "sf2.zip", L"sf2.zip"},
                      FileNameCase{FC, 1000000, "ignored.zip", L"1000000.zip"},
                      FileNameCase{MAME, 1000004, "../../.bashrc", L"1000004.zip"},
                      FileNameCase{ARCADE, 1000005, "", L"1000005.zip"}));

} // namespace
