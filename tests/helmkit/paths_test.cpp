/*
 * Tests the wide-string path helpers. They split names at either separator, make paths absolute
 * and join them, and accept single plain names. They confine relative paths below a base without
 * escaping through ".." or links, resolve paths the way opening them would, and cut over-long
 * names to fit with room reserved. They also find the data, documents, module and temporary
 * folders from the environment and the user-dirs file. Fixtures build real folders and links in
 * temporary directories. Folders takes its home, data and config folders from IsolatedHome.
 */
#include <helmkit/paths.h>

#include "support/hostile_files.h"
#include "support/isolated_home.h"
#include "support/temp_dir.h"
#include "wide_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

struct Decomposition {
    const wchar_t* path;
    const wchar_t* fileName;
    const wchar_t* parentPath;
    const wchar_t* baseName;
    const wchar_t* suffix;
};

class PathDecomposition : public ::testing::TestWithParam<Decomposition> {};

TEST_P(PathDecomposition, SplitsAtEitherSeparator)
{
    const Decomposition& c = GetParam();
    EXPECT_EQ(helmkit::fileName(c.path), c.fileName);
    EXPECT_EQ(helmkit::parentPath(c.path), c.parentPath);
    EXPECT_EQ(helmkit::baseName(c.path), c.baseName);
    EXPECT_EQ(helmkit::suffix(c.path), c.suffix);
}

// Trailing separators are dropped from the parent. The base stops at the first dot and the suffix
// starts after the last, so "archive.tar.gz" gives "archive" and "gz". A leading dot, as in
// ".hidden", starts no extension.
INSTANTIATE_TEST_SUITE_P(Paths, PathDecomposition, ::testing::Values(
    Decomposition{L"/dir/file.txt", L"file.txt", L"/dir", L"file", L"txt"},
    Decomposition{L"/dir/", L"", L"/dir", L"", L""},
    Decomposition{L"/dir//", L"", L"/dir", L"", L""},
    Decomposition{L"file.txt", L"file.txt", L"", L"file", L"txt"},
    Decomposition{L"/file.txt", L"file.txt", L"/", L"file", L"txt"},
    Decomposition{L"/", L"", L"/", L"", L""},
    Decomposition{L"roms\\game.disc2.zip", L"game.disc2.zip", L"roms", L"game", L"zip"},
    Decomposition{L"/a\\archive.tar.gz", L"archive.tar.gz", L"/a", L"archive", L"gz"},
    Decomposition{L"/roms/README", L"README", L"/roms", L"README", L""},
    Decomposition{L"/roms/.hidden", L".hidden", L"/roms", L"", L""},
    Decomposition{L"/a/name.", L"name.", L"/a", L"name", L""},
    Decomposition{L"/a/GAME.ZIP", L"GAME.ZIP", L"/a", L"GAME", L"ZIP"},
    // ':' is an ordinary character of a file name on this system.
    Decomposition{L"/a/data.bin:meta.txt", L"data.bin:meta.txt", L"/a", L"data", L"txt"},
    Decomposition{L"/roms/Mega: Con.nes", L"Mega: Con.nes", L"/roms", L"Mega: Con", L"nes"},
    Decomposition{L"/pc/Quest: Part II.exe", L"Quest: Part II.exe", L"/pc", L"Quest: Part II", L"exe"},
    Decomposition{L"/a/name:", L"name:", L"/a", L"name:", L""},
    Decomposition{L"/a/..", L"..", L"/a", L"", L""}));

TEST(PathText, AbsolutePathResolvesAgainstTheCurrentFolder)
{
    const std::wstring cwd = widePath(fs::current_path());
    // Backslashes count as separators, and "x\..\y/./z" collapses to y/z under the current folder.
    EXPECT_EQ(helmkit::absolutePath(L"x\\..\\y/./z"), cwd + L"/y/z");
    EXPECT_EQ(helmkit::absolutePath(L"/a/b/../c"), L"/a/c");
    // An empty path stays empty rather than becoming the current folder.
    EXPECT_EQ(helmkit::absolutePath(L""), L"");
}

TEST(PathText, NativeSeparatorsAndJoining)
{
    // The drive letter is kept as plain text. Only the separators change.
    EXPECT_EQ(helmkit::toNativeSeparators(L"C:\\a/b\\c"), L"C:/a/b/c");
    EXPECT_EQ(helmkit::joinPath(L"/a", L"b"), L"/a/b");
    // A trailing slash on the left gives no doubled separator, and an empty side yields the other
    // side unchanged.
    EXPECT_EQ(helmkit::joinPath(L"/a/", L"b"), L"/a/b");
    EXPECT_EQ(helmkit::joinPath(L"", L"b"), L"b");
    EXPECT_EQ(helmkit::joinPath(L"/a", L""), L"/a");
}

struct NameCase {
    const char* name;
    bool plain;
};

class PlainName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PlainName, AcceptsOnlyASingleComponent)
{
    const NameCase& c = GetParam();
    // Both the narrow and the wide overload must agree.
    EXPECT_EQ(helmkit::isPlainName(std::string(c.name)), c.plain);
    EXPECT_EQ(helmkit::isPlainName(helmkit::utf8ToWide(c.name)), c.plain);
}

// "..." is plain since only "." and ".." are special. "C:x" is refused.
INSTANTIATE_TEST_SUITE_P(Paths, PlainName, ::testing::Values(
    NameCase{"game.zip", true},
    NameCase{"...", true},
    NameCase{".hidden", true},
    NameCase{"\xe6\xa8\xa1\xe6\x8b\x9f.nes", true},
    NameCase{"", false},
    NameCase{".", false},
    NameCase{"..", false},
    NameCase{"a/b", false},
    NameCase{"a\\b", false},
    NameCase{"C:x", false}));

TEST(PlainNameNul, RefusesAnEmbeddedNul)
{
    // The explicit length keeps the NUL inside the string.
    EXPECT_FALSE(helmkit::isPlainName(std::wstring(L"a\0b", 3)));
    EXPECT_FALSE(helmkit::isPlainName(std::string("a\0b", 3)));
}

class ConfinedPath : public ::testing::Test {
protected:
    testsupport::TempDir root_;
    // base_ and outside_ are siblings under root_. escape leads out of base_, and inner leads to
    // base_/sub.
    fs::path base_ = root_ / "base";
    fs::path outside_ = root_ / "outside";

    void SetUp() override
    {
        fs::create_directories(base_ / "sub");
        fs::create_directories(outside_);
        fs::create_directory_symlink(outside_, base_ / "escape");
        fs::create_directory_symlink(base_ / "sub", base_ / "inner");
    }

    std::optional<std::wstring> confine(const std::wstring& relative) const
    {
        return helmkit::confinedPath(widePath(base_), relative);
    }
};

TEST_F(ConfinedPath, JoinsPathsThatStayBelowTheBase)
{
    EXPECT_EQ(confine(L"a/b.zip"), widePath(base_ / "a/b.zip"));
    EXPECT_EQ(confine(L"a\\..\\b.zip"), widePath(base_ / "b.zip"));
    // A link whose target stays below the base is allowed.
    EXPECT_EQ(confine(L"inner/new.cfg"), widePath(base_ / "inner/new.cfg"));
}

TEST_F(ConfinedPath, RefusesPathsThatLeaveTheBase)
{
    // Anything that ends at the base itself or outside it is refused. escape is lexically inside
    // the base but leads out through its link.
    for (const wchar_t* relative : {L"", L".", L"a/..", L"..", L"../outside/x", L"a/../../x", L"a\\..\\..\\x",
                                    L"/etc/passwd", L"\\etc\\passwd", L"C:\\x", L"escape/file", L"escape"}) {
        EXPECT_EQ(confine(relative), std::nullopt) << relative;
    }
}

using ResolvedPath = ConfinedPath;

// The path that opening it reaches: a ".." after a link leaves the link's target.
TEST_F(ResolvedPath, FollowsEachLinkBeforeTheDotDotAfterIt)
{
    // canonical, because the temporary root may itself lie below a link.
    const fs::path real = fs::canonical(root_.path());
    // A link that points at itself, making a loop.
    fs::create_directory_symlink(base_ / "loop", base_ / "loop");
    const std::pair<fs::path, fs::path> cases[] = {
        {base_ / "escape" / "..", real},
        {base_ / "inner" / "..", real / "base"},
        {base_ / "sub" / "..", real / "base"},
        {base_ / "escape" / "new" / "file", real / "outside" / "new" / "file"},
        {base_ / "sub" / "", real / "base" / "sub"},
        {base_ / "." / "sub", real / "base" / "sub"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(helmkit::resolvedPath(widePath(path)), widePath(expected)) << path;
    EXPECT_EQ(helmkit::resolvedPath(L""), L"");
    // A loop of links gives an empty result.
    EXPECT_EQ(helmkit::resolvedPath(widePath(base_ / "loop" / "x")), L"") << "a loop of links";
}

struct FitCase {
    const char* name;
    std::string given; // UTF-8
    // Bytes held back for text the caller will add, such as a suffix.
    size_t reserved;
    std::string expected;
};

std::string repeated(const std::string& part, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

const std::string kChinese = "\xe6\xa8\xa1";   // 3 bytes
const std::string kEmoji = "\xf0\x9f\x98\x80"; // 4 bytes

class FittedName : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittedName, CutsAtACharacterBoundaryKeepingTheExtension)
{
    const FitCase& c = GetParam();
    const std::wstring fitted = helmkit::fittedName(helmkit::utf8ToWide(c.given), c.reserved);
    EXPECT_EQ(helmkit::wideToUtf8(fitted), c.expected);
    // These cases show maxNameBytes is 255, since 251 a's plus ".zip" fit with nothing reserved.
    EXPECT_LE(helmkit::wideToUtf8(fitted).size() + c.reserved, helmkit::maxNameBytes);
    // A fitted name must come back unchanged when fitted again.
    EXPECT_EQ(helmkit::fittedName(fitted, c.reserved), fitted) << "fitting again changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Names, FittedName, ::testing::Values(
    FitCase{"short", "game.zip", 6, "game.zip"},
    FitCase{"exactly_the_limit", std::string(251, 'a') + ".zip", 0, std::string(251, 'a') + ".zip"},
    FitCase{"one_byte_over", std::string(252, 'a') + ".zip", 0, std::string(251, 'a') + ".zip"},
    FitCase{"room_for_a_suffix", std::string(300, 'a') + ".zip", 6, std::string(245, 'a') + ".zip"},
    FitCase{"three_byte_characters", repeated(kChinese, 100) + ".zip", 6, repeated(kChinese, 81) + ".zip"},
    FitCase{"four_byte_characters", repeated(kEmoji, 70), 0, repeated(kEmoji, 63)},
    FitCase{"volume_of_a_split_archive", std::string(300, 'v') + ".zip.001", 6,
            std::string(300, 'v').substr(0, 245) + ".001"},
    FitCase{"extension_longer_than_half", "a." + std::string(300, 'b'), 0, "a." + std::string(253, 'b')},
    FitCase{"leading_dot_only", "." + std::string(300, 'h'), 0, "." + std::string(254, 'h')}),
    [](const auto& info) { return std::string(info.param.name); });

class Folders : public testsupport::IsolatedHome {};

TEST_F(Folders, AppDataFollowsXdgDataHome)
{
    // A trailing slash on XDG_DATA_HOME is dropped. With the variable unset, the folder falls back
    // to ~/.local/share.
    EXPECT_EQ(helmkit::appDataDir(), widePath(dataHome()));
    {
        testsupport::ScopedEnv trailing("XDG_DATA_HOME", dataHome().string() + "/");
        EXPECT_EQ(helmkit::appDataDir(), widePath(dataHome()));
    }
    testsupport::ScopedEnv unset("XDG_DATA_HOME", std::nullopt);
    EXPECT_EQ(helmkit::appDataDir(), widePath(home() / ".local/share"));
}

TEST_F(Folders, DocumentsComeFromTheUserDirsFile)
{
    // With no user-dirs file, Documents under home is the default.
    EXPECT_EQ(helmkit::documentsDir(), widePath(home() / "Documents"));

    testsupport::TempDir scratch;
    // $HOME is expanded and escaped quotes inside the quoted value are unescaped.
    scratch.write("user-dirs.dirs", "# written by the desktop\n"
                                    "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                    "XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Docs\\\"\"\n");
    fs::copy_file(scratch / "user-dirs.dirs", configHome() / "user-dirs.dirs");
    EXPECT_EQ(helmkit::documentsDir(), widePath(home() / "My \"Docs\""));

    // A folder list that cannot be read is no list.
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, configHome() / "user-dirs.dirs", &why)) << why;
        EXPECT_EQ(helmkit::documentsDir(), widePath(home() / "Documents"));
    }
}

TEST(WellKnownPlaces, ModuleAndTemporaryFolder)
{
    // modulePath names the running test program itself.
    EXPECT_EQ(helmkit::fileName(helmkit::modulePath()), L"helmkit_tests");

    testsupport::TempDir tmp;
    // The trailing slash given in TMPDIR is dropped.
    testsupport::ScopedEnv env("TMPDIR", tmp.path().string() + "/");
    EXPECT_EQ(helmkit::tempDir(), widePath(tmp.path()));
}

TEST(WellKnownPlaces, ThrowWhenTheFolderIsGone)
{
    const fs::path previous = fs::current_path();
    {
        // Leaving this scope deletes the folder that is now current.
        testsupport::TempDir gone;
        fs::current_path(gone.path());
    }
    // Resolving against a current folder that is gone throws. The previous folder is restored
    // right after.
    EXPECT_THROW(helmkit::absolutePath(L"relative"), fs::filesystem_error);
    fs::current_path(previous);

    // A TMPDIR that names nothing makes tempDir throw.
    testsupport::ScopedEnv env("TMPDIR", "/no/such/folder");
    EXPECT_THROW(helmkit::tempDir(), fs::filesystem_error);
}

} // namespace
