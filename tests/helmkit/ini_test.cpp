/*
 * Tests helmkit's INI reading and writing against files in a temporary folder: lookups that ignore
 * case and take the first match, the cap on value length, integer parsing, files that cannot be
 * read, and writes that must keep the rest of a file byte for byte. Each fixture holds its own
 * TempDir, and each test writes the files it needs before calling the library. Writes are checked
 * twice: the raw bytes are read back with testsupport::readFile, and the keys are read again
 * through the library itself.
 */
#include <helmkit/ini.h>

#include "support/hostile_files.h"
#include "support/temp_dir.h"
#include "wide_path.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Starts with a UTF-8 byte-order mark, as files saved by some editors do.
const std::string kSample =
    "\xEF\xBB\xBF"
    "top = before any header\r\n"
    "; a comment line\r\n"
    "[Set]\r\n"
    "  Lang =  1  \r\n"
    "Empty=\r\n"
    "Count=12abc\r\n"
    "Name=\xe6\xa8\xa1\xe6\x8b\x9f\r\n"
    "\r\n"
    "[user]\r\n"
    "DeviceId=first\r\n"
    "DeviceId=second\r\n"
    "[SET]\r\n"
    "Lang=ignored, the first section wins\r\n";

// One lookup in kSample: the section and key asked for, and the value expected when L"default" is
// the fallback.
struct ReadCase {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {
protected:
    testsupport::TempDir dir_;
};

TEST_P(IniRead, FindsTheFirstMatchIgnoringCase)
{
    const ReadCase& c = GetParam();
    const std::wstring file = widePath(dir_.write("s.ini", kSample));
    // The cases show what a read does. Spaces around a name and a value are trimmed, so "  Lang =
    // 1  " gives "1". A repeated DeviceId gives the first one, and the later [SET] is never read.
    // The empty section name reaches keys above the first header, while such a key is not found
    // under [Set].
    EXPECT_EQ(helmkit::iniReadString(c.section, c.key, L"default", file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ini, IniRead, ::testing::Values(
    ReadCase{L"Set", L"Lang", L"1"},
    ReadCase{L"set", L"LANG", L"1"},
    ReadCase{L"Set", L"Empty", L""},
    ReadCase{L"Set", L"Name", L"\u6a21\u62df"},
    ReadCase{L"User", L"DeviceId", L"first"},
    ReadCase{L"", L"top", L"before any header"},
    ReadCase{L"Set", L"top", L"default"},
    ReadCase{L"Set", L"Missing", L"default"},
    ReadCase{L"Nowhere", L"Lang", L"default"}));

TEST(IniReadLimits, LongValuesAreCutAndMissingFilesGiveTheDefault)
{
    testsupport::TempDir dir;
    const std::wstring file = widePath(dir.write("long.ini", "[s]\nk=" + std::string(300, 'v') + "\n"));
    // 300 characters are written and 259 come back, so a longer value is cut to its first 259
    // characters.
    EXPECT_EQ(helmkit::iniReadString(L"s", L"k", L"", file), std::wstring(259, L'v'));
    EXPECT_EQ(helmkit::iniReadString(L"s", L"k", L"def", widePath(dir / "missing.ini")), L"def");
}

// Whatever stands in a settings file's place is read as a missing file, told, and
// left as it is: no write replaces it, and nothing waits on it or throws.
TEST(IniReadLimits, FilesThatCannotBeReadGiveTheDefaultAndStay)
{
    testsupport::TempDir dir;
    // Each shape is put in turn at the same settings.ini path. symlink_status compares a link as
    // itself, not its target.
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        const fs::path path = dir / "settings.ini";
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, path, &why)) << why;
        const fs::file_type before = fs::symlink_status(path).type();
        EXPECT_EQ(helmkit::iniReadString(L"Set", L"Lang", L"def", widePath(path)), L"def");
        EXPECT_EQ(helmkit::iniReadInt(L"Set", L"Lang", 7, widePath(path)), 7);
        EXPECT_FALSE(helmkit::iniWriteString(L"Set", L"Lang", L"2", widePath(path)));
        EXPECT_NE(helmkit::iniReadFailure(widePath(path)), "");
        EXPECT_EQ(fs::symlink_status(path).type(), before);
    }
    // The failure text is empty both for a missing file and for a file that reads fine, so only
    // the shapes above report a reason.
    EXPECT_EQ(helmkit::iniReadFailure(widePath(dir / "missing.ini")), "");
    EXPECT_EQ(helmkit::iniReadFailure(widePath(dir.write("fine.ini", "[Set]\n"))), "");
}

struct IntCase {
    const char* text;
    int expected;
};

class IniReadInt : public ::testing::TestWithParam<IntCase> {
protected:
    testsupport::TempDir dir_;
};

TEST_P(IniReadInt, ReadsALeadingThirtyTwoBitNumber)
{
    const IntCase& c = GetParam();
    const std::wstring file = widePath(dir_.write("n.ini", std::string("[s]\nk=") + c.text + "\n"));
    // Only a leading number counts. A sign must be followed directly by a digit, so "- 5" gives
    // the default. Values beyond 32 bits give the default instead of wrapping. The minimum is
    // written as -2147483647 - 1 because 2147483648 alone is no int literal.
    EXPECT_EQ(helmkit::iniReadInt(L"s", L"k", 1440, file), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Ini, IniReadInt, ::testing::Values(
    IntCase{"12abc", 12},
    IntCase{"-7 apples", -7},
    IntCase{"+5", 5},
    IntCase{"abc", 1440},
    IntCase{"", 1440},
    IntCase{"- 5", 1440},
    IntCase{"2147483647", 2147483647},
    IntCase{"-2147483648", -2147483647 - 1},
    IntCase{"2147483648", 1440},
    IntCase{"-2147483649", 1440},
    IntCase{"99999999999", 1440}));

class IniWrite : public ::testing::Test {
protected:
    testsupport::TempDir dir_;
    // dir_ is declared first, so it is built before file_ is derived from its path.
    std::wstring file_ = widePath(dir_ / "s.ini");

    std::string contents() const { return testsupport::readFile(dir_ / "s.ini"); }
};

TEST_F(IniWrite, CreatesAPrivateFileWithTheSection)
{
    ASSERT_TRUE(helmkit::iniWriteString(L"User", L"Ticket", L"\u6a21", file_));
    helmkit::iniWriteInt(L"Set", L"Lang", -3, file_);
    // A new file gets "\n" line ends, and each later new section follows a blank line.
    EXPECT_EQ(contents(), "[User]\nTicket=\xe6\xa8\xa1\n\n[Set]\nLang=-3\n");
    EXPECT_EQ(fs::status(dir_ / "s.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(helmkit::iniReadInt(L"set", L"lang", 0, file_), -3);
}

TEST_F(IniWrite, ChangesOnlyTheKeyAndKeepsEverythingElse)
{
    dir_.write("s.ini", kSample);
    ::chmod((dir_ / "s.ini").c_str(), 0640);

    ASSERT_TRUE(helmkit::iniWriteString(L"set", L"LANG", L"2", file_));
    ASSERT_TRUE(helmkit::iniWriteString(L"Set", L"Added", L"new", file_));
    ASSERT_TRUE(helmkit::iniWriteString(L"", L"top", L"changed", file_));

    std::string expected = kSample;
    // 23 and 13 are the lengths of the original "top" and "Lang" lines. A changed line is written
    // as key=value with no spaces.
    expected.replace(expected.find("top = before any header"), 23, "top=changed");
    expected.replace(expected.find("  Lang =  1  "), 13, "Lang=2");
    // A new key goes after the last entry of the first [Set], ahead of the blank line. The offset
    // +2 lands just past the Name line's CRLF, and the inserted line reuses the file's CRLF.
    expected.insert(expected.find("\r\n\r\n[user]") + 2, "Added=new\r\n");
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(fs::status(dir_ / "s.ini").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // Only the first entry of the folder is compared, which must be s.ini.
    EXPECT_EQ(fs::directory_iterator(dir_.path())->path().filename(), "s.ini") << "no temporary file left";
}

TEST_F(IniWrite, KeepsLineEndsOfSeveralCarriageReturns)
{
    dir_.write("s.ini", "[Set]\r\r\nLang=1\r\r\nName=x\r\r\n");
    EXPECT_EQ(helmkit::iniReadString(L"Set", L"Name", L"", file_), L"x");
    ASSERT_TRUE(helmkit::iniWriteString(L"Set", L"Lang", L"2", file_));
    ASSERT_TRUE(helmkit::iniWriteString(L"Set", L"Added", L"3", file_));
    // The "\r\r\n" ends are kept on changed lines and copied onto the added one.
    EXPECT_EQ(contents(), "[Set]\r\r\nLang=2\r\r\nName=x\r\r\nAdded=3\r\r\n");
}

TEST_F(IniWrite, KeyBeginningWithAByteOrderMarkOnTheFirstLineReadsBack)
{
    ASSERT_TRUE(helmkit::iniWriteString(L"", L"\uFEFFkey", L"1", file_));
    ASSERT_TRUE(helmkit::iniWriteString(L"", L"other", L"2", file_));
    EXPECT_EQ(helmkit::iniReadString(L"", L"\uFEFFkey", L"missing", file_), L"1");
    EXPECT_EQ(helmkit::iniReadString(L"", L"key", L"missing", file_), L"missing");
    // The expected bytes show one mark written ahead of the key's own. A reader that drops a
    // single leading mark therefore still sees the key with its U+FEFF, and "key" alone is not
    // found.
    EXPECT_EQ(contents(), "\xEF\xBB\xBF\xEF\xBB\xBFkey=1\nother=2\n");
}

TEST_F(IniWrite, RefusesTextThatWouldChangeTheStructure)
{
    dir_.write("s.ini", "[Set]\nLang=1\n");
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* value;
    } refused[] = {
        {L"Set", L"Lang", L"1\n[Other]\nx=y"},
        {L"Set", L"Lang", L"1\rx"},
        {L"Set", L"a=b", L"1"},
        {L"Set", L"", L"1"},
        {L"Set", L"[x]", L"1"},
        {L"Set]x", L"Lang", L"1"},
        {L"Set\n", L"Lang", L"1"},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(helmkit::iniWriteString(c.section, c.key, c.value, file_)) << c.key << L" " << c.value;
    }
    EXPECT_EQ(contents(), "[Set]\nLang=1\n");
    // A path under a missing folder fails; the folder is not created.
    EXPECT_FALSE(helmkit::iniWriteString(L"Set", L"Lang", L"1", widePath(dir_ / "no-folder/s.ini")));
}

// Several keys in one rewrite give the file that single writes in the same order
// give; a refused entry is left out and reported, the others are still written.
TEST_F(IniWrite, SeveralKeysAtOnceMatchSingleWritesInOrder)
{
    // The fifth entry rewrites the key set by the second, and the fourth adds a section.
    const std::vector<helmkit::IniEntry> entries{
        {L"set", L"LANG", L"2"},
        {L"Set", L"Added", L"new"},
        {L"", L"top", L"changed"},
        {L"Fresh", L"Key", L"\u6a21"},
        {L"Set", L"Added", L"again"},
    };
    dir_.write("single.ini", kSample);
    const std::wstring single = widePath(dir_ / "single.ini");
    for (const helmkit::IniEntry& entry : entries)
        ASSERT_TRUE(helmkit::iniWriteString(entry.section, entry.key, entry.value, single));

    dir_.write("s.ini", kSample);
    ASSERT_TRUE(helmkit::iniWriteStrings(entries, file_));
    EXPECT_EQ(contents(), testsupport::readFile(dir_ / "single.ini"));

    std::vector<helmkit::IniEntry> withRefused = entries;
    // A refused entry at index 1 and Count at the end. The call returns false, yet Lang, Count and
    // the rest are written, and no [Other] section appears.
    withRefused.insert(withRefused.begin() + 1, {L"Set", L"Lang", L"1\n[Other]\nx=y"});
    withRefused.push_back({L"Set", L"Count", L"7"});
    EXPECT_FALSE(helmkit::iniWriteStrings(withRefused, file_));
    EXPECT_EQ(helmkit::iniReadInt(L"Set", L"Count", 0, file_), 7);
    EXPECT_EQ(helmkit::iniReadInt(L"Set", L"Lang", 0, file_), 2);
    EXPECT_EQ(helmkit::iniReadString(L"Other", L"x", L"none", file_), L"none");

    const std::string before = contents();
    // A batch holding only a refused entry, and an empty batch, both return false and leave the
    // bytes as they were.
    EXPECT_FALSE(helmkit::iniWriteStrings({{L"Set", L"", L"1"}}, file_));
    EXPECT_FALSE(helmkit::iniWriteStrings({}, file_));
    EXPECT_EQ(contents(), before);
}

TEST_F(IniWrite, ConcurrentWritersLoseNoKey)
{
    std::vector<std::thread> writers;
    // Four threads each write 25 keys into a section of their own in one file. Every key reads
    // back afterwards, so no rewrite dropped another thread's key.
    for (int t = 0; t < 4; ++t) {
        writers.emplace_back([this, t] {
            for (int i = 0; i < 25; ++i)
                helmkit::iniWriteInt(L"S" + std::to_wstring(t), L"k" + std::to_wstring(i), i, file_);
        });
    }
    for (std::thread& writer : writers)
        writer.join();
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(helmkit::iniReadInt(L"S" + std::to_wstring(t), L"k" + std::to_wstring(i), -1, file_), i);
    }
}

} // namespace
