/*
 * Tests the pieces that let the program delete only a folder it made itself. makeOwnFolder marks a
 * folder only when its own mkdir created it, returning the folder's identity and a mark holding a
 * random token written to a mark file inside. removeOwnFolder later deletes the folder only while
 * that identity and a plain mark file holding the token are found there. It asks a callback before
 * going on and keeps the mark until it is done. HeldFolder removes entries below an opened folder
 * one component at a time without following links. deviceWhere reports the device of what stands
 * on a path's way.
 */
#include <helmkit/held_folder.h>
#include <helmkit/own_folder.h>

#include "support/temp_dir.h"
#include "wide_path.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

using helmkit::EntryRemoval;
using helmkit::FolderDeletion;

// symlink_status does not follow links, so a dangling link or a FIFO counts as present.
bool isThere(const fs::path& path)
{
    return fs::exists(fs::symlink_status(path));
}

// Only the folder the program's own mkdir made gets a mark; whatever stood there
// before is found, never marked, and left as it was.
TEST(OwnFolder, OnlyAFolderItsOwnMkdirMadeIsMarked)
{
    enum class Before { Nothing, NoParents, EmptyFolder, UsersFolder, LinkToAFolder, File };
    const struct {
        const char* label;
        Before before;
        bool marked;
        bool found;
    } cases[] = {
        {"nothing there", Before::Nothing, true, true},
        {"not even its platform folder", Before::NoParents, true, true},
        {"an empty folder", Before::EmptyFolder, false, true},
        {"the user's folder with a file", Before::UsersFolder, false, true},
        {"a link to a folder", Before::LinkToAFolder, false, false},
        {"a file", Before::File, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir dir;
        // Three levels deep, so the NoParents case shows missing parents are made too.
        const fs::path own = dir / "Games" / "GBA" / "1000002";
        if (c.before != Before::NoParents)
            fs::create_directories(own.parent_path());
        if (c.before == Before::EmptyFolder)
            fs::create_directory(own);
        if (c.before == Before::UsersFolder)
            dir.write("Games/GBA/1000002/my-notes.txt", "the user's");
        if (c.before == Before::LinkToAFolder) {
            fs::create_directories(dir / "elsewhere");
            // The link stands where the folder would go, and its target must stay empty
            // afterwards.
            fs::create_directory_symlink(dir / "elsewhere", own);
        }
        if (c.before == Before::File)
            dir.write("Games/GBA/1000002", "a file");

        // Each case starts from a fresh temporary folder, so cases cannot see each other's
        // leftovers.
        const helmkit::MadeFolder made = helmkit::makeOwnFolder(widePath(own));

        // Only Nothing and NoParents give a mark. A link or a file at the path is not even found
        // as the folder.
        EXPECT_EQ(made.mark.has_value(), c.marked);
        EXPECT_EQ(made.identity.has_value(), c.found);
        EXPECT_EQ(isThere(own / helmkit::kFolderMarkName), c.marked);
        if (made.mark) {
            EXPECT_EQ(made.mark->identity, made.identity);
            EXPECT_EQ(testsupport::readFile(own / helmkit::kFolderMarkName), made.mark->token);
            // The mark file holds exactly the token, which must be at least 32 characters long.
            EXPECT_GE(made.mark->token.size(), 32u);
        }
        if (c.before == Before::UsersFolder)
            EXPECT_EQ(testsupport::readFile(own / "my-notes.txt"), "the user's");
        if (c.before == Before::LinkToAFolder)
            EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
    }
    testsupport::TempDir dir;
    // Making, deleting and making the same path again must give a different token, so an old mark
    // cannot prove the new folder.
    const auto first = helmkit::makeOwnFolder(widePath(dir / "a"));
    fs::remove_all(dir / "a");
    const auto second = helmkit::makeOwnFolder(widePath(dir / "a"));
    ASSERT_TRUE(first.mark && second.mark);
    EXPECT_NE(first.mark->token, second.mark->token) << "a folder made again gets a token of its own";
}

// A folder the program made goes only while it carries the mark it was given:
// nothing of a link or another folder put in its place, a folder made again under the
// same identity (a file system without birth time that gives the freed inode again),
// or a folder whose mark is gone, false, or no plain file. Links and mounts inside it
// lead nowhere.
TEST(OwnFolder, RemovalTakesOnlyTheFolderThatCarriesItsMark)
{
    enum class Then {
        Nothing,
        LinkInItsPlace,
        AnotherFolderInItsPlace,
        RemadeUnderTheSameIdentity,
        MarkGone,
        MarkWithAnotherToken,
        MarkIsALinkToTheToken,
        MarkIsAFifo,
        SubfolderSwappedForALinkMidway,
    };
    const struct {
        const char* label;
        Then then;
        FolderDeletion result;
    } cases[] = {
        {"the same folder", Then::Nothing, FolderDeletion::Deleted},
        {"a link in its place", Then::LinkInItsPlace, FolderDeletion::Replaced},
        {"another folder in its place", Then::AnotherFolderInItsPlace, FolderDeletion::Replaced},
        {"made again under the same identity", Then::RemadeUnderTheSameIdentity, FolderDeletion::Replaced},
        {"its mark gone", Then::MarkGone, FolderDeletion::Replaced},
        {"a mark with another token", Then::MarkWithAnotherToken, FolderDeletion::Replaced},
        {"its mark a link to a file with the token", Then::MarkIsALinkToTheToken, FolderDeletion::Replaced},
        {"its mark a FIFO", Then::MarkIsAFifo, FolderDeletion::Replaced},
        {"a folder inside swapped for a link midway", Then::SubfolderSwappedForALinkMidway, FolderDeletion::Deleted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        testsupport::TempDir dir;
        const fs::path own = dir / "Games" / "FC" / "1000042";
        const auto made = helmkit::makeOwnFolder(widePath(own));
        ASSERT_TRUE(made.mark);
        // The mark is a copy so that a case can change its identity without touching made.
        helmkit::FolderMark mark = *made.mark;
        dir.write("Games/FC/1000042/sub/game.nes", "the game's");
        dir.write("documents/letter.txt", "the user's");
        // A file outside the folder holding the real token, so a mark that is a link to it would
        // read correctly if followed.
        dir.write("token.txt", mark.token);
        // A link inside the folder to the user's documents. Removal must take the link, never what
        // it leads to.
        fs::create_directory_symlink(dir / "documents", own / "sub" / "link");
        const fs::path markFile = own / helmkit::kFolderMarkName;
        switch (c.then) {
        case Then::Nothing:
        case Then::SubfolderSwappedForALinkMidway:
            break;
        case Then::LinkInItsPlace:
            // The real folder is moved away and the path now leads through a link to documents.
            fs::rename(own, dir / "moved");
            fs::create_directory_symlink(dir / "documents", own);
            break;
        case Then::AnotherFolderInItsPlace:
            fs::remove_all(own);
            dir.write("Games/FC/1000042/mine.txt", "the user's");
            break;
        case Then::RemadeUnderTheSameIdentity:
            fs::remove_all(own);
            dir.write("Games/FC/1000042/mine.txt", "the user's");
            // Gives the mark the new folder's identity, as if the freed inode were handed out
            // again, so only the missing mark file can tell the folders apart.
            mark.identity = *helmkit::folderIdentity(widePath(own));
            break;
        case Then::MarkGone:
            fs::remove(markFile);
            break;
        case Then::MarkWithAnotherToken:
            // write takes a path below the temporary folder, hence the relative form.
            dir.write(markFile.lexically_relative(dir.path()), "another token");
            break;
        case Then::MarkIsALinkToTheToken:
            fs::remove(markFile);
            fs::create_symlink(dir / "token.txt", markFile);
            break;
        case Then::MarkIsAFifo:
            fs::remove(markFile);
            ASSERT_EQ(::mkfifo(markFile.c_str(), 0600), 0);
            break;
        }
        bool swapped = false;
        // Passed as removeOwnFolder's go-on callback. On its first call while sub still exists, it
        // puts a link to documents in sub's place. It returns true every time, so removal runs to
        // the end.
        const auto swapMidway = [&] {
            if (c.then == Then::SubfolderSwappedForALinkMidway && !swapped && isThere(own / "sub")) {
                fs::rename(own / "sub", dir / "sub-away");
                fs::create_directory_symlink(dir / "documents", own / "sub");
                swapped = true;
            }
            return true;
        };

        // SubfolderSwappedForALinkMidway still expects Deleted: the link put in sub's place is
        // removed, the letter stays, and sub-away lies outside the folder.
        EXPECT_EQ(helmkit::removeOwnFolder(widePath(own), mark, swapMidway), c.result);

        // The path remains in every case except Deleted.
        EXPECT_EQ(isThere(own), c.result != FolderDeletion::Deleted);
        EXPECT_EQ(testsupport::readFile(dir / "documents" / "letter.txt"), "the user's");
        // The parents of the folder are never removed.
        EXPECT_TRUE(fs::exists(dir / "Games" / "FC"));
        if (c.then == Then::AnotherFolderInItsPlace || c.then == Then::RemadeUnderTheSameIdentity)
            EXPECT_TRUE(fs::exists(own / "mine.txt"));
    }
}

// A removal stopped part way keeps the mark, so that the same proof finishes it later.
TEST(OwnFolder, RemovalStoppedPartWayIsFinishedByTheSameMark)
{
    testsupport::TempDir dir;
    const fs::path own = dir / "1000042";
    const auto made = helmkit::makeOwnFolder(widePath(own));
    ASSERT_TRUE(made.mark);
    for (int i = 0; i < 10; ++i)
        dir.write("1000042/" + std::to_string(i), "x");
    int asked = 0;
    // The callback answers yes on calls 1 to 3 and no on the 4th, so removal stops with ten files
    // still there to take.
    EXPECT_EQ(helmkit::removeOwnFolder(widePath(own), *made.mark, [&asked] { return ++asked < 4; }),
              FolderDeletion::Stopped);
    EXPECT_TRUE(fs::exists(own / helmkit::kFolderMarkName));
    // The same mark finishes the job. Once the folder is gone, a further call reports NotThere.
    EXPECT_EQ(helmkit::removeOwnFolder(widePath(own), *made.mark), FolderDeletion::Deleted);
    EXPECT_FALSE(isThere(own));
    EXPECT_EQ(helmkit::removeOwnFolder(widePath(own), *made.mark), FolderDeletion::NotThere);
}

// Another file system mounted inside the program's folder (a folder of the user's
// bound there) is no part of it: nothing on it is deleted.
TEST(OwnFolder, RemovalLeavesWhatIsMountedInside)
{
    testsupport::TempDir dir;
    const fs::path own = dir / "1000042";
    const auto made = helmkit::makeOwnFolder(widePath(own));
    ASSERT_TRUE(made.mark);
    dir.write("documents/letter.txt", "the user's");
    fs::create_directories(own / "bound");
    // A bind mount needs privileges, so the test is skipped where mount fails.
    if (::mount((dir / "documents").c_str(), (own / "bound").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    // MNT_DETACH detaches the mount even while something inside it is still open.
    const auto unmount = [&] { ::umount2((own / "bound").c_str(), MNT_DETACH); };

    const auto removal = helmkit::removeOwnFolder(widePath(own), *made.mark);

    // The mount is taken down before the checks, so the temporary folder's cleanup cannot reach
    // documents through it.
    unmount();
    // The mount point cannot go while the user's folder is bound there, so the removal is
    // Incomplete rather than Deleted.
    EXPECT_EQ(removal, FolderDeletion::Incomplete);
    EXPECT_EQ(testsupport::readFile(dir / "documents" / "letter.txt"), "the user's");
}

// Paths below a held folder are taken one component at a time: only a plain path
// through folders reaches anything, and a link is deleted itself, never followed.
TEST(HeldFolder, TakesOnlyPlainPathsBelowItWithoutFollowingLinks)
{
    const struct {
        const char* path;
        EntryRemoval result;
        // Empty in cases that must remove nothing, so no entry matches it.
        const char* gone; // what the removal takes, below the folder
    } cases[] = {
        {"file.txt", EntryRemoval::Deleted, "file.txt"},
        {"sub/inner.txt", EntryRemoval::Deleted, "sub/inner.txt"},
        {"lnk", EntryRemoval::Deleted, "lnk"},
        {"fifo", EntryRemoval::Deleted, "fifo"},
        {"missing", EntryRemoval::NotThere, ""},
        {"lnk/victim.doc", EntryRemoval::Refused, ""},
        {"sub/deeper-lnk/victim.doc", EntryRemoval::Refused, ""},
        {"../outside/victim.doc", EntryRemoval::Refused, ""},
        {"sub/../file.txt", EntryRemoval::Refused, ""},
        {"./file.txt", EntryRemoval::Refused, ""},
        {"sub//inner.txt", EntryRemoval::Refused, ""},
        {"", EntryRemoval::Refused, ""},
        {"/file.txt", EntryRemoval::Refused, ""},
        {"sub", EntryRemoval::Refused, ""},
        {"file.txt/x", EntryRemoval::Refused, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testsupport::TempDir dir;
        const fs::path top = dir / "held";
        dir.write("held/file.txt", "x");
        dir.write("held/sub/inner.txt", "x");
        dir.write("outside/victim.doc", "the user's");
        fs::create_directory_symlink(dir / "outside", top / "lnk");
        fs::create_directory_symlink(dir / "outside", top / "sub" / "deeper-lnk");
        ASSERT_EQ(::mkfifo((top / "fifo").c_str(), 0600), 0);
        // Each case opens the held folder afresh over the same layout.
        auto held = helmkit::HeldFolder::open(top.string());
        ASSERT_TRUE(held);

        EXPECT_EQ(held->removeFile(c.path), c.result);

        // Every listed entry must exist unless it is the one removed. "sub" is refused because
        // removeFile does not take folders, while "lnk" goes as a link itself.
        for (const char* entry : {"file.txt", "sub/inner.txt", "lnk", "fifo", "sub/deeper-lnk"})
            EXPECT_EQ(isThere(top / entry), std::string(entry) != c.gone) << entry;
        EXPECT_EQ(testsupport::readFile(dir / "outside" / "victim.doc"), "the user's");
    }
}

TEST(HeldFolder, EmptyFoldersGoOnlyWhenEmptyAndEmptyingFollowsNoLink)
{
    testsupport::TempDir dir;
    const fs::path top = dir / "held";
    dir.write("held/full/a.txt", "x");
    fs::create_directories(top / "empty");
    dir.write("outside/victim.doc", "the user's");
    fs::create_directory_symlink(dir / "outside", top / "lnk");
    auto held = helmkit::HeldFolder::open(top.string());
    ASSERT_TRUE(held);

    // Only an empty folder is taken. A full folder, a link to a folder, and a file are all
    // refused.
    EXPECT_EQ(held->removeEmptyFolder("empty"), EntryRemoval::Deleted);
    EXPECT_EQ(held->removeEmptyFolder("full"), EntryRemoval::Refused);
    EXPECT_EQ(held->removeEmptyFolder("lnk"), EntryRemoval::Refused);
    EXPECT_EQ(held->removeEmptyFolder("full/a.txt"), EntryRemoval::Refused);
    EXPECT_TRUE(fs::exists(top / "full" / "a.txt"));

    // empty() clears everything below the held folder, removing the link itself and leaving its
    // target's file alone.
    EXPECT_EQ(held->empty(), EntryRemoval::Deleted);
    EXPECT_TRUE(fs::is_empty(top));
    EXPECT_EQ(testsupport::readFile(dir / "outside" / "victim.doc"), "the user's");

    // The held folder itself is never taken through a link.
    EXPECT_FALSE(helmkit::HeldFolder::open((top / "gone-lnk").string()));
    fs::create_directory_symlink(dir / "outside", dir / "link-to-outside");
    int error = 0;
    // Opening a link to a folder fails, and the error is given through the out-parameter.
    EXPECT_FALSE(helmkit::HeldFolder::open((dir / "link-to-outside").string(), &error));
    // Either error code is accepted.
    EXPECT_TRUE(error == ENOTDIR || error == ELOOP) << std::strerror(error);
}

// Where a folder that is not there would be: the device of what stands on the way
// now, which an empty mount point in place of a disk's folder tells apart.
TEST(OwnFolder, DeviceWhereTellsTheDeviceOfWhatStandsOnTheWay)
{
    testsupport::TempDir dir;
    struct stat here {};
    ASSERT_EQ(::stat(dir.path().c_str(), &here), 0);
    fs::create_directories(dir / "Games");
    // Missing GBA/1000002 still gives the device of Games, the nearest folder that exists.
    EXPECT_EQ(helmkit::deviceWhere(widePath(dir / "Games")), here.st_dev);
    EXPECT_EQ(helmkit::deviceWhere(widePath(dir / "Games" / "GBA" / "1000002")), here.st_dev);

    struct stat shm {};
    // Without /dev/shm on another device there is no second file system to tell apart.
    if (::stat("/dev/shm", &shm) != 0 || shm.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system";
    fs::remove(dir / "Games");
    fs::path mountPoint = fs::path("/dev/shm") / ("helmkit-away-" + std::to_string(::getpid()));
    fs::create_directories(mountPoint);
    // Games now leads through a link to a folder on /dev/shm. deviceWhere is expected to follow it
    // and give that device.
    fs::create_directory_symlink(mountPoint, dir / "Games");
    EXPECT_EQ(helmkit::deviceWhere(widePath(dir / "Games" / "GBA" / "1000002")), shm.st_dev);
    fs::remove_all(mountPoint);
}

} // namespace
