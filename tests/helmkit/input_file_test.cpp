#include <helmkit/input_file.h>

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using helmkit::ReadFailure;
using testsupport::HostileFile;

namespace {

constexpr std::uint64_t kBound = 64;

// Whatever stands in a file's place, the read ends at once with a reason for the
// log: nothing waits for a writer, nothing reads without end, nothing throws.
TEST(InputFile, RefusesWhatIsNoReadableFile)
{
    testsupport::TempDir dir;
    const struct {
        HostileFile shape;
        ReadFailure failure;
        const char* text;
    } cases[] = {
        {HostileFile::Folder, ReadFailure::NotAFile, "Is a directory"},
        {HostileFile::Fifo, ReadFailure::NotAFile, "not a regular file"},
        {HostileFile::Endless, ReadFailure::NotAFile, "not a regular file"},
        {HostileFile::Unreadable, ReadFailure::Unreadable, "Permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::nameOf(c.shape));
        const fs::path path = dir / testsupport::nameOf(c.shape);
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(c.shape, path, &why)) << why;
        const helmkit::FileBytes read = helmkit::readFile(path.string(), kBound);
        EXPECT_FALSE(read);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.failureText, c.text);
        EXPECT_EQ(read.bytes, "");
    }
}

TEST(InputFile, ReadsARegularFileWithinItsBound)
{
    testsupport::TempDir dir;
    dir.write("exact.txt", std::string(kBound, 'x'));
    dir.write("empty.txt", "");
    fs::create_symlink(dir / "exact.txt", dir / "link");
    for (const char* name : {"exact.txt", "empty.txt", "link"}) {
        SCOPED_TRACE(name);
        const helmkit::FileBytes read = helmkit::readFile(helmkit::utf8ToWide((dir / name).string()), kBound);
        EXPECT_TRUE(read) << read.failureText;
        EXPECT_EQ(read.bytes, testsupport::readFile(dir / name));
        EXPECT_EQ(read.failureText, "");
    }
}

// A file beyond the bound is refused, also one that says it is empty and holds more
// (as the kernel's files do), and a read the system fails is told.
TEST(InputFile, TellsTooLargeFilesAndFailedReads)
{
    testsupport::TempDir dir;
    dir.write("large.txt", std::string(kBound + 1, 'x'));
    const struct {
        const char* name;
        fs::path path;
        ReadFailure failure;
        const char* text;
    } cases[] = {
        {"larger than the bound", dir / "large.txt", ReadFailure::TooLarge, "larger than 64 bytes"},
        {"more than its size says", "/proc/self/maps", ReadFailure::TooLarge, "larger than 64 bytes"},
        {"read error", "/proc/self/mem", ReadFailure::Unreadable, "Input/output error"},
        {"missing", dir / "gone.txt", ReadFailure::Missing, "No such file or directory"},
        {"missing folder on the way", dir / "large.txt/inside", ReadFailure::Missing, "Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const helmkit::FileBytes read = helmkit::readFile(c.path.string(), kBound);
        EXPECT_EQ(read.failure, c.failure);
        EXPECT_EQ(read.failureText, c.text);
        EXPECT_EQ(read.bytes, "");
    }
}

// The descriptor goes to a reader of its own (a decoder, say), which closes it.
TEST(InputFile, HandsItsDescriptorOver)
{
    testsupport::TempDir dir;
    dir.write("data.bin", "abc");
    helmkit::InputFile file((dir / "data.bin").string(), kBound);
    ASSERT_TRUE(file.isOpen());
    EXPECT_EQ(file.size(), 3u);
    const int fd = file.release();
    EXPECT_FALSE(file.isOpen());
    char bytes[4] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 3);
    EXPECT_EQ(::close(fd), 0);
}

} // namespace
