/*
 * Tests helmkit's file functions on real files in a temporary folder, passing wide paths built by
 * widePath. tree() flattens a folder into names and contents, so a whole copy, or a tree that must
 * stay untouched, can be compared in one check. Presence is tested both through links and through
 * lookups made to fail with a chosen errno. Copies, removals, renames, listings and text files are
 * checked for what they leave behind on success and on failure.
 */
#include <helmkit/files.h>

#include "support/hostile_files.h"
#include "support/temp_dir.h"
#include "support/unfound_folders.h"
#include "wide_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Files : public ::testing::Test {
protected:
    testsupport::TempDir dir_;

    std::wstring at(const fs::path& rel) const { return widePath(dir_ / rel); }

    // Every name below the folder, with file contents, for comparing whole trees.
    std::map<std::string, std::string> tree(const fs::path& rel) const
    {
        std::map<std::string, std::string> result;
        for (const auto& entry : fs::recursive_directory_iterator(dir_ / rel)) {
            // Names are relative to the compared folder, so trees under different roots can
            // compare equal. Only regular files are read; anything else, a fifo included, maps to
            // <dir>.
            const std::string name = entry.path().lexically_relative(dir_ / rel).string();
            result[name] = entry.is_regular_file() ? testsupport::readFile(entry.path()) : "<dir>";
        }
        return result;
    }
};

TEST_F(Files, ExistsAndSizeFollowLinks)
{
    dir_.write("f.bin", "12345");
    fs::create_symlink(dir_ / "f.bin", dir_ / "link");
    fs::create_symlink(dir_ / "missing", dir_ / "dangling");

    EXPECT_TRUE(helmkit::exists(at("f.bin")));
    EXPECT_TRUE(helmkit::exists(widePath(dir_.path())));
    // A link whose target is missing does not exist, and an empty path never does.
    EXPECT_FALSE(helmkit::exists(at("dangling")));
    EXPECT_FALSE(helmkit::exists(L""));
    EXPECT_EQ(helmkit::fileSize(at("link")), 5u);
    // Missing files and folders both report size 0, so 0 does not tell an empty file apart from no
    // file.
    EXPECT_EQ(helmkit::fileSize(at("missing")), 0u);
    EXPECT_EQ(helmkit::fileSize(widePath(dir_.path())), 0u);
}

// A missing file says that it is gone only when the folders on the way to it are
// there: behind a link whose target went (a disk not mounted) it is unreachable.
TEST_F(Files, PresenceTellsAGoneFileFromAnUnreachableOne)
{
    dir_.write("games/GBA/1/rom.gba", "rom");
    fs::create_directories(dir_ / "disk/GBA/2");
    fs::create_symlink(dir_ / "disk/GBA", dir_ / "games/linked");
    fs::create_symlink(dir_ / "unmounted/GBA", dir_ / "games/dangling");
    dir_.write("games/file", "not a folder");
    using helmkit::Presence;
    // games/GBA/3 is missing but games/GBA exists, so a file below it is plainly absent. Below
    // games/dangling the link's target is missing, so nothing can be said. A regular file standing
    // where a folder should be makes the path absent.
    const std::pair<const char*, Presence> cases[] = {
        {"games/GBA/1/rom.gba", Presence::Present},
        {"games/GBA/1/gone.gba", Presence::Absent},
        {"games/GBA/3/gone.gba", Presence::Absent},
        {"games/linked/2", Presence::Present},
        {"games/linked/1/gone.gba", Presence::Absent},
        {"games/dangling", Presence::Unreachable},
        {"games/dangling/1/rom.gba", Presence::Unreachable},
        {"games/file/1/rom.gba", Presence::Absent},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(helmkit::presence(at(path)), expected) << path;
    EXPECT_EQ(helmkit::presence(L""), Presence::Absent);
}

// Only a plain "not there" from a lookup says that the file is gone. A lookup that
// fails otherwise (a folder the user may not search, a network share whose server
// went away) says nothing about it, at whatever entry on the way it fails.
TEST_F(Files, PresenceTellsAGoneFileOnlyFromAPlainNo)
{
    dir_.write("games/GBA/1/rom.gba", "rom");
    using helmkit::Presence;
    // Only ENOENT and ENOTDIR say that an entry is not there; every other error listed leaves the
    // file Unreachable.
    const std::pair<int, Presence> errors[] = {
        {ENOENT, Presence::Absent},        {ENOTDIR, Presence::Absent},  {EACCES, Presence::Unreachable},
        {EIO, Presence::Unreachable},      {ENOTCONN, Presence::Unreachable},
    };
    for (const char* failing : {"games", "games/GBA/1", "games/GBA/1/rom.gba"}) {
        for (const auto& [error, expected] : errors) {
            // Each error is tried at each of the three entries on the way, held for one pass of
            // the inner loop only.
            const testsupport::UnreachablePath lookups(dir_ / failing, error);
            EXPECT_EQ(helmkit::presence(at("games/GBA/1/rom.gba")), expected) << failing << ": " << std::strerror(error);
        }
    }
}

TEST_F(Files, CreateDirectoriesMakesPrivateFolders)
{
    ASSERT_TRUE(helmkit::createDirectories(at("a/b/c/")));
    EXPECT_TRUE(fs::is_directory(dir_ / "a/b/c"));
    // Masking with perms::all drops the special bits, so the folder must be exactly owner_all,
    // which is 0700.
    EXPECT_EQ(fs::status(dir_ / "a").permissions() & fs::perms::all, fs::perms::owner_all);

    dir_.write("file", "x");
    // An existing file in the path's place counts as success and is left alone, but nothing can be
    // made below it.
    EXPECT_TRUE(helmkit::createDirectories(at("file")));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "file"));
    EXPECT_FALSE(helmkit::createDirectories(at("file/below")));
    EXPECT_FALSE(helmkit::createDirectories(L""));
}

TEST_F(Files, RemovePathDeletesLinksButNotTheirTargets)
{
    dir_.write("keep/precious.txt", "x");
    dir_.write("doomed/sub/a.txt", "a");
    // The link lies inside the removed tree: removal deletes the link itself and keeps
    // keep/precious.txt.
    fs::create_directory_symlink(dir_ / "keep", dir_ / "doomed/sub/to-keep");

    EXPECT_TRUE(helmkit::removePath(at("doomed")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir_ / "doomed")));
    EXPECT_TRUE(fs::exists(dir_ / "keep/precious.txt"));
    // A second removal of a path that is already gone reports false.
    EXPECT_FALSE(helmkit::removePath(at("doomed")));
}

TEST_F(Files, RemoveFilesInEmptiesTheFolderOnly)
{
    dir_.write("box/a", "a");
    dir_.write("box/sub/b", "b");

    EXPECT_TRUE(helmkit::removeFilesIn(at("box")));
    EXPECT_TRUE(fs::is_empty(dir_ / "box"));
    // A missing folder counts as already emptied.
    EXPECT_TRUE(helmkit::removeFilesIn(at("no-such-folder")));
}

TEST_F(Files, CopyRefusesAnExistingDestinationWithoutOverwrite)
{
    dir_.write("src.txt", "new");
    dir_.write("dst.txt", "old");

    // Without overwrite, an existing destination is refused and kept. A missing source fails and
    // creates nothing even with overwrite.
    EXPECT_FALSE(helmkit::copyPath(at("src.txt"), at("dst.txt"), false));
    EXPECT_EQ(testsupport::readFile(dir_ / "dst.txt"), "old");
    EXPECT_FALSE(helmkit::copyPath(at("missing"), at("other"), true));
    EXPECT_FALSE(fs::exists(dir_ / "other"));
}

TEST_F(Files, CopyWithOverwriteLeavesAnExactCopy)
{
    dir_.write("src/a.txt", "A");
    dir_.write("src/sub/b.txt", "B");
    dir_.write("dst/a.txt", "stale");
    dir_.write("dst/only-in-old.txt", "gone");

    // With overwrite, the destination ends up equal to the source: the stale a.txt is replaced and
    // only-in-old.txt is removed.
    ASSERT_TRUE(helmkit::copyPath(at("src"), at("dst"), true));
    EXPECT_EQ(tree("dst"), tree("src"));
    // No name containing .tmp- may remain anywhere under the temporary folder after the copy.
    EXPECT_THAT(tree(""), ::testing::Not(::testing::Contains(::testing::Key(::testing::HasSubstr(".tmp-")))));

    dir_.write("one.txt", "1");
    // With overwrite, a single file may take the place of a whole folder.
    ASSERT_TRUE(helmkit::copyPath(at("one.txt"), at("dst"), true));
    EXPECT_EQ(testsupport::readFile(dir_ / "dst"), "1");
}

TEST_F(Files, FailedCopyKeepsTheOldDestination)
{
    dir_.write("src/a.txt", "A");
    // The fifo in the source makes the copy fail. Afterwards the whole temporary folder, source
    // and old destination alike, must be as it was before.
    ASSERT_EQ(::mkfifo((dir_ / "src/pipe").c_str(), 0600), 0);
    dir_.write("dst/old.txt", "old");
    const auto before = tree("");

    EXPECT_FALSE(helmkit::copyPath(at("src"), at("dst"), true));
    EXPECT_EQ(tree(""), before);
}

TEST_F(Files, CopyIntoItselfIsRefused)
{
    dir_.write("src/a.txt", "A");
    // The destination lies inside the source, so a recursive copy would keep copying into what it
    // copies.
    EXPECT_FALSE(helmkit::copyPath(at("src"), at("src/inner"), false));
    EXPECT_FALSE(fs::exists(dir_ / "src/inner"));
}

TEST_F(Files, RenameReplacesAnExistingFile)
{
    dir_.write("from", "new");
    dir_.write("to", "old");

    EXPECT_TRUE(helmkit::renamePath(at("from"), at("to")));
    EXPECT_EQ(testsupport::readFile(dir_ / "to"), "new");
    // from is gone after the first rename, so a second rename fails.
    EXPECT_FALSE(helmkit::renamePath(at("from"), at("again")));
}

TEST_F(Files, RenameMovesAcrossFileSystems)
{
    const fs::path shm = "/dev/shm";
    struct stat here {}, there {};
    // The test needs /dev/shm on a different device than the temporary folder, because only then
    // can the move not be a plain rename, which fails across file systems.
    if (::stat(dir_.path().c_str(), &here) != 0 || ::stat(shm.c_str(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system";

    dir_.write("tree/a.txt", "A");
    dir_.write("tree/sub/b.txt", "B");
    const auto before = tree("tree");
    // The pid keeps parallel runs from colliding in the shared /dev/shm.
    const fs::path away = shm / ("helmkit-move-" + std::to_string(::getpid()));

    ASSERT_TRUE(helmkit::renamePath(at("tree"), widePath(away)));
    EXPECT_FALSE(fs::exists(dir_ / "tree"));
    // The move back proves the trip both ways, and the tree is then compared with its state before
    // the first move.
    ASSERT_TRUE(helmkit::renamePath(widePath(away), at("back")));
    EXPECT_FALSE(fs::exists(away));
    EXPECT_EQ(tree("back"), before);
}

TEST_F(Files, ListingsAreSortedAndSplitByKind)
{
    dir_.write("list/b.txt", "");
    dir_.write("list/a.txt", "");
    fs::create_directories(dir_ / "list/c-dir");
    fs::create_directory_symlink(dir_ / "list/c-dir", dir_ / "list/d-link");
    const std::wstring list = at("list");

    // Entries are sorted by name, and a trailing slash on the folder is not doubled in the
    // results. A link to a folder lists as a folder, not as a file.
    EXPECT_THAT(helmkit::listEntries(list + L"/"),
                ElementsAre(list + L"/a.txt", list + L"/b.txt", list + L"/c-dir", list + L"/d-link"));
    EXPECT_THAT(helmkit::listDirs(list), ElementsAre(list + L"/c-dir", list + L"/d-link"));
    EXPECT_THAT(helmkit::listFiles(list), ElementsAre(list + L"/a.txt", list + L"/b.txt"));
    // A missing folder lists as empty rather than failing.
    EXPECT_THAT(helmkit::listFiles(at("missing")), IsEmpty());
}

TEST_F(Files, TextFilesHoldOneBytePerCharacterWithCrLf)
{
    ASSERT_TRUE(helmkit::writeTextFile(L"ab\nc\u00e9", at("t.txt")));
    // Each wide character becomes one byte: \n is written as \r\n and é as the single byte 0xe9.
    EXPECT_EQ(testsupport::readFile(dir_ / "t.txt"), "ab\r\nc\xe9");
    EXPECT_EQ(helmkit::readTextFile(at("t.txt")), L"ab\nc\u00e9");

    dir_.write("utf8.txt", "\xe6\xa8\xa1");
    // Reading maps each byte to one character, so UTF-8 is not decoded: three bytes give three
    // characters.
    EXPECT_EQ(helmkit::readTextFile(at("utf8.txt")), L"\u00e6\u00a8\u00a1");
    dir_.write("eof.txt", "a\rb\r\nc\x1a" "after");
    // A lone \r stays, \r\n becomes \n, and reading stops at byte 0x1a, dropping whatever follows
    // it.
    EXPECT_EQ(helmkit::readTextFile(at("eof.txt")), L"a\rb\nc");
    EXPECT_EQ(helmkit::readTextFile(at("missing.txt")), L"");
}

// What stands in a text file's place and cannot be read reads as empty, at once.
TEST_F(Files, TextFileThatCannotBeReadReadsAsEmpty)
{
    // Each hostile shape is put in place of stamp.txt in turn, and each must read as empty.
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, dir_ / "stamp.txt", &why)) << why;
        EXPECT_EQ(helmkit::readTextFile(at("stamp.txt")), L"");
    }
}

TEST_F(Files, TextThatCannotBeStoredFailsAndKeepsTheFile)
{
    dir_.write("t.txt", "old");
    // A character that does not fit in one byte cannot be stored, so the write fails and the old
    // file keeps its content.
    EXPECT_FALSE(helmkit::writeTextFile(L"a\u6a21b", at("t.txt")));
    EXPECT_EQ(testsupport::readFile(dir_ / "t.txt"), "old");
    // A missing parent folder is not created, so the write fails.
    EXPECT_FALSE(helmkit::writeTextFile(L"x", at("no-folder/t.txt")));
}

} // namespace
