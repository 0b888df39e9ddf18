#include "utils/ZipUtil.h"

#include "support/hostile_files.h"
#include "support/raw_zip.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>

namespace fs = std::filesystem;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

std::wstring wide(const fs::path& path)
{
    return helmkit::utf8ToWide(path.string());
}

// Every file (with its bytes) and folder (with "/") below the root, by relative name.
std::map<std::string, std::string> treeOf(const fs::path& root)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (entry.is_directory())
            tree[name] = "/";
        else
            tree[name] = readFile(entry.path());
    }
    return tree;
}

std::string randomBytes(size_t size)
{
    std::mt19937 engine(7);
    std::string bytes(size, '\0');
    for (auto& byte : bytes)
        byte = static_cast<char>(engine());
    return bytes;
}

fs::perms permsOf(const fs::path& path)
{
    return fs::status(path).permissions();
}

void writeBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Names must come out right whatever locale the program runs in; the plain C
// locale is the one where a conversion through the locale loses them.
class ZipInCLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");
    }
    void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

private:
    std::string previous_;
};

TEST_F(ZipInCLocale, RoundTripKeepsChineseNamesContentsEmptyFoldersAndExecuteBits)
{
    TempDir dir;
    dir.write("src/说明.txt", "读我\n");
    dir.write("src/工具/run.sh", "#!/bin/sh\nexit 0\n");
    dir.write("src/工具/数据/data.bin", randomBytes(70000) + std::string(5, '\0'));
    fs::create_directories(dir / "src/工具/空");
    fs::permissions(dir / "src/工具/run.sh", fs::perms(0755));

    const fs::path archive = dir / "包.zip";
    ASSERT_TRUE(ZipUtil::compress({wide(dir / "src/说明.txt"), wide(dir / "src/工具")}, wide(archive)));
    ASSERT_TRUE(ZipUtil::extract(wide(archive), wide(dir / "out")));

    std::map<std::string, std::string> expected = treeOf(dir / "src");
    EXPECT_EQ(treeOf(dir / "out"), expected);
    EXPECT_NE(permsOf(dir / "out/工具/run.sh") & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(permsOf(dir / "out/说明.txt") & fs::perms::owner_exec, fs::perms::none);
}

TEST(ZipCompress, FailsOnAMissingFileAndLeavesNoArchive)
{
    TempDir dir;
    dir.write("a.txt", "a");
    const fs::path archive = dir / "out.zip";
    EXPECT_FALSE(ZipUtil::compress({wide(dir / "a.txt"), wide(dir / "missing.txt")}, wide(archive)));
    EXPECT_FALSE(fs::exists(archive));
}

TEST_F(ZipInCLocale, ReadsNamesWithoutTheUtf8FlagAsUtf8WhenValidElseAsCp936)
{
    TempDir dir;
    writeBytes(dir / "a.zip", makeRawZip({
                                  {"\xD6\xD0\xCE\xC4.txt", "gbk", 0100644, false}, // 中文.txt in CP936
                                  {"目录/日本.txt", "utf8"},
                                  {"无标记/汉字.txt", "unflagged utf8", 0100644, false}, // as Debian's zip writes
                              }));
    ASSERT_TRUE(ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out")));
    EXPECT_EQ(readFile(dir / "out/中文.txt"), "gbk");
    EXPECT_EQ(readFile(dir / "out/目录/日本.txt"), "utf8");
    EXPECT_EQ(readFile(dir / "out/无标记/汉字.txt"), "unflagged utf8");
}

// A Windows packer stores the name in the system's code page, unflagged, and beside it
// the same name in UTF-8 in a Unicode path field: the file takes that name.
TEST_F(ZipInCLocale, TakesTheUnicodePathOfANameInTheSystemsCodePage)
{
    TempDir dir;
    RawZipEntry entry{"\xD6\xD0\xCE\xC4.txt", "gbk", 0100644, false}; // 中文.txt in CP936
    entry.unicodePath = "中文.txt";
    writeBytes(dir / "a.zip", makeRawZip({entry, {"plain.txt", "plain"}}));

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));

    ASSERT_TRUE(result) << result.entry;
    EXPECT_EQ(treeOf(dir / "out"), (std::map<std::string, std::string>{{"中文.txt", "gbk"}, {"plain.txt", "plain"}}));
}

// Entries packed as a stream give their size only after their data (and in the
// archive's directory): every byte of them arrives.
TEST(ZipExtract, KeepsEveryByteOfEntriesSizedAfterTheirData)
{
    TempDir dir;
    const std::string data = randomBytes(3000);
    writeBytes(dir / "streamed.zip", makeRawZip({{"a.bin", data, 0100644, true, true},
                                                 {"b.txt", "second", 0100644, true, true}}));
    ASSERT_TRUE(ZipUtil::extract(wide(dir / "streamed.zip"), wide(dir / "out")));
    EXPECT_TRUE(readFile(dir / "out/a.bin") == data);
    EXPECT_EQ(readFile(dir / "out/b.txt"), "second");
}

// Sizes and offsets of 4 GiB and more are given in ZIP64 fields, and the directory's
// place and count in the ZIP64 end records: the archive is read whole all the same.
TEST(ZipExtract, ReadsArchivesWithZip64Fields)
{
    TempDir dir;
    const std::string data = randomBytes(3000);
    RawZipEntry first{"disc.iso", data};
    first.zip64 = true;
    RawZipEntry second{"folder/game.cue", "cue"};
    second.zip64 = true;
    const std::string zip = makeRawZip({first, second, {"plain.txt", "plain"}});
    ASSERT_NE(zip.find("PK\x06\x06"), std::string::npos);
    writeBytes(dir / "a.zip", zip);

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));

    ASSERT_TRUE(result) << result.entry;
    EXPECT_TRUE(readFile(dir / "out/disc.iso") == data);
    EXPECT_EQ(readFile(dir / "out/folder/game.cue"), "cue");
    EXPECT_EQ(readFile(dir / "out/plain.txt"), "plain");
}

TEST(ZipExtract, KeepsPermissionBitsButNeverSetIdBits)
{
    TempDir dir;
    writeBytes(dir / "a.zip", makeRawZip({{"setup.sh", "#!/bin/sh\n", 0106755}, {"private.key", "k", 0100600}}));
    ASSERT_TRUE(ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out")));
    const fs::perms setup = permsOf(dir / "out/setup.sh");
    EXPECT_NE(setup & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(setup & (fs::perms::set_uid | fs::perms::set_gid), fs::perms::none);
    EXPECT_EQ(permsOf(dir / "out/private.key") & fs::perms::others_read, fs::perms::none);
}

TEST(ZipExtract, ReplacesFilesAlreadyInTheFolder)
{
    TempDir dir;
    dir.write("out/readonly.txt", "old");
    fs::permissions(dir / "out/readonly.txt", fs::perms(0444));
    writeBytes(dir / "a.zip", makeRawZip({{"readonly.txt", "new"}}));
    ASSERT_TRUE(ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out")));
    EXPECT_EQ(readFile(dir / "out/readonly.txt"), "new");
}

TEST(ZipExtract, FailsOnMissingEmptyOrDamagedInput)
{
    TempDir dir;
    const std::string good = makeRawZip({{"a.txt", randomBytes(4000)}});
    writeBytes(dir / "good.zip", good);
    writeBytes(dir / "garbage.zip", randomBytes(3000));
    writeBytes(dir / "truncated.zip", good.substr(0, good.size() / 2));

    EXPECT_FALSE(ZipUtil::extract(L"", wide(dir / "out")));
    EXPECT_FALSE(ZipUtil::extract(wide(dir / "good.zip"), L""));
    EXPECT_EQ(readFile(dir / "good.zip"), good);
    EXPECT_FALSE(ZipUtil::extract(wide(dir / "missing.zip"), wide(dir / "out")));
    EXPECT_FALSE(ZipUtil::extract(wide(dir / "garbage.zip"), wide(dir / "out")));
    EXPECT_FALSE(ZipUtil::extract(wide(dir / "truncated.zip"), wide(dir / "out")));
}

// Whatever stands in the archive's place (or in a later volume's) is refused at once
// as an archive that cannot be read, and nothing is unpacked.
TEST(ZipExtract, RefusesWhatIsNoArchiveFile)
{
    TempDir dir;
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, dir / "game.zip", &why)) << why;
        const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "game.zip"), wide(dir / "out"));
        EXPECT_EQ(result.failure, ZipUtil::Failure::UnreadableArchive);
        EXPECT_FALSE(std::filesystem::exists(dir / "out/inside"));
    }
}

// An unpacking stopped by its caller or failing on the way leaves the folder as it
// was: no temporary file, no file under its own name, no folder it made, and the
// files it would have replaced with their old contents.
enum class Stop { Never, AtOnce, InsideAFile, BeforeTheFilesTakeTheirNames };

struct InterruptionCase {
    const char* label;
    Stop stop;
    bool folderInTheWay; // a folder stands where a file of the archive goes
    int writeError;
};

class InterruptedUnpacking : public ::testing::TestWithParam<InterruptionCase> {};

// The bytes in temporary files of an unpacking below the folder.
uintmax_t bytesUnderTemporaryNames(const fs::path& folder)
{
    uintmax_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().rfind(".orvane-unpack-", 0) == 0)
            bytes += entry.file_size();
    }
    return bytes;
}

TEST_P(InterruptedUnpacking, LeavesTheFolderAsItWas)
{
    const InterruptionCase& c = GetParam();
    TempDir dir;
    writeBytes(dir / "a.zip", makeRawZip({{"new/deep/a.txt", "a"},
                                          {"readonly.txt", "new"},
                                          {"disc.bin", randomBytes(3 << 20)},
                                          {"last.txt", "z"}}));
    dir.write("out/readonly.txt", "old");
    fs::permissions(dir / "out/readonly.txt", fs::perms(0444));
    if (c.folderInTheWay)
        dir.write("out/disc.bin/own.txt", "the user's");
    const auto before = treeOf(dir / "out");
    int calls = 0;
    ASSERT_TRUE(ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "counted"), [&calls] { return ++calls > 0; }));
    int call = 0;
    bool stopped = false;
    const auto keepGoing = [&] {
        ++call;
        switch (c.stop) {
        case Stop::AtOnce:
            stopped = true;
            break;
        case Stop::InsideAFile:
            stopped = bytesUnderTemporaryNames(dir / "out") > (1u << 20);
            break;
        case Stop::BeforeTheFilesTakeTheirNames:
            stopped = call == calls;
            break;
        case Stop::Never:
            break;
        }
        return !stopped;
    };

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"), keepGoing);

    EXPECT_FALSE(result);
    EXPECT_EQ(stopped, c.stop != Stop::Never);
    EXPECT_EQ(result.writeError, c.writeError);
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(treeOf(dir / "out"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, InterruptedUnpacking,
    ::testing::Values(InterruptionCase{"StoppedAtOnce", Stop::AtOnce, false, 0},
                      InterruptionCase{"StoppedInsideAFile", Stop::InsideAFile, false, 0},
                      InterruptionCase{"StoppedBeforeTheFilesTakeTheirNames", Stop::BeforeTheFilesTakeTheirNames, false, 0},
                      InterruptionCase{"FolderWhereAFileGoes", Stop::Never, true, EISDIR}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ZipExtract, TellsWhatItWroteSoThatItCanBeTakenBack)
{
    TempDir dir;
    writeBytes(dir / "a.zip", makeRawZip({{"new/deep/a.txt", "a"}, {"b.txt", "b"}}));
    dir.write("out/own.txt", "the user's");

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));

    ASSERT_TRUE(result);
    EXPECT_EQ(result.files, (std::vector<std::wstring>{wide(dir / "out/new/deep/a.txt"), wide(dir / "out/b.txt")}));
    ZipUtil::removeExtracted(result);
    EXPECT_EQ(treeOf(dir / "out"), (std::map<std::string, std::string>{{"own.txt", "the user's"}}));
}

// The program was ended while it unpacked into the folder: the temporary files it
// left go with the next unpacking there; the user's own files stay.
TEST(ZipExtract, TemporaryFilesOfAnUnpackingCutOffGoWithTheNext)
{
    TempDir dir;
    dir.write("out/.orvane-unpack-0123456789ab", "half of a.txt");
    dir.write("out/sub/.orvane-unpack-ba9876543210", "half of b.txt");
    dir.write("out/.hidden", "the user's");
    writeBytes(dir / "a.zip", makeRawZip({{"a.txt", "a"}, {"sub/b.txt", "b"}}));

    ASSERT_TRUE(ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out")));

    EXPECT_EQ(treeOf(dir / "out"), (std::map<std::string, std::string>{
                                       {".hidden", "the user's"}, {"a.txt", "a"}, {"sub", "/"}, {"sub/b.txt", "b"}}));
}

// What a download given up leaves in its folder goes as ZipUtil::removeLeftovers
// takes it, from the folder opened as the program opens it.
bool removeLeftoversIn(const fs::path& folder)
{
    auto held = helmkit::HeldFolder::open(folder.string());
    return held && ZipUtil::removeLeftovers(wide(folder), *held);
}

// An unpacking's list names what it placed below its folder, and only that goes:
// an entry that leads through a link inside the folder, climbs out of it or is
// absolute deletes nothing there, and no folder outside is emptied.
TEST(ZipLeftovers, AListEntryThatLeadsOutOfTheFolderDeletesNothingThere)
{
    using namespace std::string_literals;
    TempDir dir;
    for (const char* victim : {"outside/victim.doc", "outside/deeper/victim.doc", "outside/climbed.doc"})
        dir.write(victim, "the user's");
    dir.write("out/placed.txt", "the program's");
    dir.write("out/.orvane-unpack-0123456789ab", "half of placed.txt");
    fs::create_directory_symlink(dir / "outside", dir / "out" / "lnk");
    const std::string outside = (dir / "outside").string();
    std::string list;
    for (const std::string& record : {"F\0.orvane-unpack-0123456789ab\0placed.txt\0"s,
                                      "F\0lnk/tmp\0lnk/victim.doc\0"s,
                                      "F\0lnk/deeper/tmp\0lnk/deeper/victim.doc\0"s,
                                      "F\0x\0../outside/climbed.doc\0"s,
                                      "F\0y\0"s + outside + "/victim.doc\0"s,
                                      "D\0lnk/deeper\0"s,
                                      "D\0lnk\0"s})
        list += record;
    dir.write("out/.orvane-unpack-list-0123456789ab", list);

    EXPECT_TRUE(removeLeftoversIn(dir / "out"));

    EXPECT_EQ(treeOf(dir / "outside"), (std::map<std::string, std::string>{{"climbed.doc", "the user's"},
                                                                            {"deeper", "/"},
                                                                            {"deeper/victim.doc", "the user's"},
                                                                            {"victim.doc", "the user's"}}));
    EXPECT_FALSE(fs::exists(dir / "out" / "placed.txt"));
    EXPECT_FALSE(fs::exists(dir / "out" / ".orvane-unpack-list-0123456789ab"));
}

// A download given up after the program was ended in its unpacking: the temporary
// files left below its folder go, at any depth, and the user's files stay. While an
// unpacking into that folder, or into one above or below it, runs, they stay.
TEST(ZipLeftovers, GoWithARemovalUnlessAnUnpackingRunsThere)
{
    const struct {
        const char* label;
        const char* unpackingInto;  // while the removal is asked for
        bool removed;
    } cases[] = {
        {"another folder", "elsewhere", true},
        {"a folder below", "out/sub", false},
        {"a folder above", ".", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("out/.orvane-unpack-0123456789ab", "half of a.txt");
        dir.write("out/sub/deep/.orvane-unpack-ba9876543210", "half of b.txt");
        dir.write("out/.hidden", "the user's");
        dir.write("out/sub/own.txt", "the user's");
        writeBytes(dir / "a.zip", makeRawZip({{"c.txt", "c"}}));
        std::optional<bool> removed;
        const auto removeMeanwhile = [&] {
            if (!removed)
                removed = removeLeftoversIn(dir / "out");
            return true;
        };

        ASSERT_TRUE(ZipUtil::extract(wide(dir / "a.zip"), wide(dir / c.unpackingInto), removeMeanwhile)) << c.label;

        EXPECT_EQ(removed, c.removed) << c.label;
        if (c.removed) {
            EXPECT_EQ(treeOf(dir / "out"), (std::map<std::string, std::string>{{".hidden", "the user's"},
                                                                                {"sub", "/"},
                                                                                {"sub/deep", "/"},
                                                                                {"sub/own.txt", "the user's"}}))
                << c.label;
        }
    }
}

// The program was killed while its unpacking gave the files their names, some of
// them already under their own: what the unpacking placed and the folders it made go
// with the download, the user's own files stay, and until then its list of what it
// places tells that the unpacking never finished.
TEST(ZipLeftovers, OfAnUnpackingKilledWhileItNamesItsFilesGoWhole)
{
    constexpr int kEntries = 10000;
    TempDir dir;
    std::vector<RawZipEntry> entries;
    for (int i = 0; i < kEntries; ++i)
        entries.push_back({fmt::format("d{:02}/f{:05}.bin", i % 50, i), "x"});
    writeBytes(dir / "a.zip", makeRawZip(entries));
    dir.write("out/own.txt", "the user's");
    dir.write("out/d00/own.txt", "the user's");
    const auto before = treeOf(dir / "out");
    // libarchive is loaded before the fork, as the program has it loaded.
    writeBytes(dir / "small.zip", makeRawZip({{"s.txt", "s"}}));
    ASSERT_TRUE(ZipUtil::extract(wide(dir / "small.zip"), wide(dir / "small")));

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));
        ::_exit(0);
    }
    // The first entry takes its name once every entry has been written.
    const fs::path first = dir / "out/d00/f00000.bin";
    std::error_code error;
    while (!fs::exists(first, error) && ::waitpid(child, nullptr, WNOHANG) == 0)
        ::usleep(50);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    size_t named = 0;
    bool listed = false;
    for (const auto& entry : fs::recursive_directory_iterator(dir / "out")) {
        const std::string name = entry.path().filename().string();
        named += name.size() == 10 && name[0] == 'f';
        listed = listed || name.rfind(".orvane-unpack-list-", 0) == 0;
    }
    ASSERT_GT(named, 0u);
    ASSERT_LT(named, static_cast<size_t>(kEntries)) << "the kill came after the unpacking had ended";
    EXPECT_TRUE(listed) << "nothing tells that the unpacking did not finish";

    EXPECT_TRUE(removeLeftoversIn(dir / "out"));

    EXPECT_EQ(treeOf(dir / "out"), before);
}

// An archive split raw into name.zip.001, .002, .003, as the service serves large games.
class SplitArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_.write("src/game/disc.iso", randomBytes(300000));
        dir_.write("src/game/读我.txt", "hello");
        ASSERT_TRUE(ZipUtil::compress({wide(dir_ / "src/game")}, wide(dir_ / "whole.zip")));
        const std::string whole = readFile(dir_ / "whole.zip");
        const size_t share = whole.size() / 3 + 1;
        for (int part = 0; part < 3; ++part)
            writeBytes(volume(part + 1), whole.substr(part * share, share));
    }

    fs::path volume(int number) const { return dir_ / ("game.zip.00" + std::to_string(number)); }

    TempDir dir_;
};

TEST_F(SplitArchive, ExtractsTheVolumesAsOneArchive)
{
    ASSERT_TRUE(ZipUtil::extract(wide(volume(1)), wide(dir_ / "out")));
    EXPECT_EQ(treeOf(dir_ / "out"), treeOf(dir_ / "src"));
}

TEST_F(SplitArchive, FailsWhenAVolumeIsMissing)
{
    fs::remove(volume(2));
    EXPECT_FALSE(ZipUtil::extract(wide(volume(1)), wide(dir_ / "out")));
}

// The last volume holds the archive's directory alone: without it every entry's data
// is there, and the archive is still cut short.
TEST_F(SplitArchive, FailsWhenTheVolumeOfTheDirectoryIsMissing)
{
    const std::string whole = readFile(dir_ / "whole.zip");
    const size_t directory = whole.find("PK\x01\x02");
    writeBytes(volume(1), whole.substr(0, directory / 2));
    writeBytes(volume(2), whole.substr(directory / 2, directory - directory / 2));
    fs::remove(volume(3));

    const ZipUtil::Extraction result = ZipUtil::extract(wide(volume(1)), wide(dir_ / "out"));

    EXPECT_FALSE(result);
    EXPECT_EQ(result.failure, ZipUtil::Failure::UnreadableArchive);
    EXPECT_FALSE(fs::exists(dir_ / "out/game/disc.iso"));
}

// 90 Chinese characters: 270 bytes, a legal name on Windows, too long for Linux.
std::string tooLongName()
{
    std::string name;
    for (int i = 0; i < 90; ++i)
        name += "模";
    return name;
}

// Each part of a name too long for the file system is cut to fit, the extension kept.
TEST(ZipExtract, CutsNamesTooLongForTheFileSystem)
{
    TempDir dir;
    const std::string name = tooLongName();
    writeBytes(dir / "a.zip", makeRawZip({{name + ".bin", "file"}, {name + "/inner.txt", "inner"}, {"short.txt", "s"}}));

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));

    ASSERT_TRUE(result) << result.entry;
    std::map<std::string, std::string> byContents;
    for (const auto& [path, contents] : treeOf(dir / "out")) {
        for (const auto& part : fs::path(path))
            EXPECT_LE(part.string().size(), 255u) << path;
        byContents[contents == "/" ? "folder" : contents] = path;
    }
    ASSERT_EQ(byContents.size(), 4u);
    const fs::path file = byContents["file"];
    EXPECT_EQ(file.extension(), ".bin");
    EXPECT_EQ(name.rfind(file.stem().string(), 0), 0u) << file;
    EXPECT_EQ(byContents["inner"], (fs::path(byContents["folder"]) / "inner.txt").string());
    EXPECT_EQ(byContents["s"], "short.txt");
}

// A failed unpacking says why and names the entry it concerns; the folder stays as it
// was. A damaged archive and one whose entries name one file twice are refused before
// anything is written, whatever part of it would unpack.
struct FailureCase {
    const char* label;
    std::vector<RawZipEntry> entries;  // none: bytes that are no archive, unless damaged
    ZipUtil::Failure failure;
    std::string entry;
    std::string (*damage)(std::string zip) = nullptr; // the archive as the case has it
};

void PrintTo(const FailureCase& c, std::ostream* out)
{
    *out << c.label;
}

class UnpackingFailure : public ::testing::TestWithParam<FailureCase> {};

// The archive's end record (no comment follows it in these) and fields of it.
size_t endRecordOf(const std::string& zip)
{
    return zip.size() - 22;
}

void put16At(std::string& zip, size_t at, uint16_t value)
{
    zip[at] = static_cast<char>(value & 0xFF);
    zip[at + 1] = static_cast<char>(value >> 8);
}

uint16_t get16At(const std::string& zip, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(zip[at]) | (static_cast<unsigned char>(zip[at + 1]) << 8));
}

// The end record counting that many entries.
std::string countingEntries(std::string zip, uint16_t count)
{
    put16At(zip, endRecordOf(zip) + 8, count);
    put16At(zip, endRecordOf(zip) + 10, count);
    return zip;
}

// Where the directory's first entry begins.
size_t directoryOf(const std::string& zip)
{
    return zip.find("PK\x01\x02");
}

TEST_P(UnpackingFailure, SaysWhyAndNamesTheEntry)
{
    const FailureCase& c = GetParam();
    TempDir dir;
    dir.write("out/own.txt", "the user's");
    std::string zip = c.entries.empty() && !c.damage ? randomBytes(3000) : makeRawZip(c.entries);
    if (c.damage)
        zip = c.damage(zip);
    writeBytes(dir / "a.zip", zip);

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));

    EXPECT_FALSE(result);
    EXPECT_EQ(result.failure, c.failure);
    EXPECT_EQ(result.entry, c.entry);
    EXPECT_EQ(treeOf(dir / "out"), (std::map<std::string, std::string>{{"own.txt", "the user's"}}));
}

// An entry stored under `stored` with a Unicode path field naming it `unicode`.
RawZipEntry unicodeNamed(const std::string& stored, const std::string& unicode)
{
    RawZipEntry entry{stored, "data of " + stored};
    entry.unicodePath = unicode;
    return entry;
}

const std::vector<RawZipEntry> kThreeFiles{{"a.txt", "aaaa"}, {"b.txt", "bbbb"}, {"c.txt", "cccc"}};

INSTANTIATE_TEST_SUITE_P(
    Causes, UnpackingFailure,
    ::testing::Values(
        FailureCase{"NoArchive", {}, ZipUtil::Failure::UnreadableArchive, ""},
        FailureCase{"EntryOutsideTheFolder",
                    {{"a.txt", "a"}, {"../escaped.txt", "x"}},
                    ZipUtil::Failure::UnsafeEntry,
                    "../escaped.txt"},
        FailureCase{"Link", {{"link", "a.txt", 0120777}}, ZipUtil::Failure::UnsafeEntry, "link"},
        FailureCase{"NameInNoKnownCharset",
                    {{"\xFF\xFF.txt", "x", 0100644, false}},
                    ZipUtil::Failure::UnreadableName,
                    ""},
        // Written as "ok" once, everything after the NUL lost.
        FailureCase{"NulInAName",
                    {{"first.txt", "1"}, {std::string("ok\0../../x", 10), "x"}},
                    ZipUtil::Failure::UnreadableName,
                    ""},
        FailureCase{"NamesThatMeetOnlyOnceCut",
                    {{tooLongName() + "1.bin", "one"}, {tooLongName() + "2.bin", "two"}},
                    ZipUtil::Failure::NameClash,
                    tooLongName() + "2.bin"},
        FailureCase{"EncryptedEntry",
                    {{"a.txt", "a"}, {"secret.bin", "x", 0100644, true, false, false, true}},
                    ZipUtil::Failure::EncryptedEntry,
                    "secret.bin"},
        // No entries at all, or folders only: nothing would be placed.
        FailureCase{"NoEntries", {}, ZipUtil::Failure::NoFiles, "", [](std::string zip) { return zip; }},
        FailureCase{"FoldersOnly", {{"a/", "", 040755}, {"a/b/", "", 040755}}, ZipUtil::Failure::NoFiles, ""},
        // Every entry's data is there, its directory is not (cut, or never written).
        FailureCase{"NoEndRecord", kThreeFiles, ZipUtil::Failure::UnreadableArchive, "",
                    [](std::string zip) { return zip.substr(0, endRecordOf(zip)); }},
        FailureCase{"CutInTheDirectory", kThreeFiles, ZipUtil::Failure::UnreadableArchive, "",
                    [](std::string zip) { return zip.substr(0, endRecordOf(zip) - 10); }},
        FailureCase{"EndRecordCountsFewer", kThreeFiles, ZipUtil::Failure::UnreadableArchive, "",
                    [](std::string zip) { return countingEntries(zip, 1); }},
        FailureCase{"EndRecordCountsMore", kThreeFiles, ZipUtil::Failure::UnreadableArchive, "",
                    [](std::string zip) { return countingEntries(zip, 5); }},
        // The end record gives a directory that ends inside an entry of it.
        FailureCase{"DirectoryShorterThanItsEntries", kThreeFiles, ZipUtil::Failure::UnreadableArchive, "",
                    [](std::string zip) {
                        const size_t end = endRecordOf(zip);
                        put16At(zip, end + 12, static_cast<uint16_t>(get16At(zip, end + 12) - 40));
                        return zip;
                    }},
        // The directory names an entry otherwise than its own header does.
        FailureCase{"DirectoryNamesAnEntryOtherwise", kThreeFiles, ZipUtil::Failure::UnreadableArchive, "",
                    [](std::string zip) {
                        zip[directoryOf(zip) + 46] = 'x';
                        return zip;
                    }},
        // Two entries of the directory share one entry's data.
        FailureCase{"OverlappingEntries", {{"a.txt", "aaaa"}, {"a.txt", "aaaa"}}, ZipUtil::Failure::UnreadableArchive,
                    "",
                    [](std::string zip) {
                        const size_t second = zip.find("PK\x01\x02", directoryOf(zip) + 1);
                        zip.replace(second + 42, 4, std::string(4, '\0'));
                        return zip;
                    }},
        FailureCase{"NulInTheUnicodePath",
                    {{"first.txt", "1"}, unicodeNamed("ok.txt", std::string("ok\0../../x", 10))},
                    ZipUtil::Failure::UnreadableName,
                    ""},
        // An entry of no bytes whose headers and directory claim 100.
        FailureCase{"EntryShorterThanItsSize", {{"a.txt", "a"}, {"empty.bin", ""}}, ZipUtil::Failure::DamagedEntry,
                    "empty.bin",
                    [](std::string zip) {
                        const size_t local = zip.find("PK\x03\x04", 1);
                        zip[local + 22] = 100;
                        zip[zip.find("PK\x01\x02", directoryOf(zip) + 1) + 24] = 100;
                        return zip;
                    }}),
    [](const auto& info) { return std::string(info.param.label); });

// Two entries of one name, as Windows (which took the archive's files as one) or a
// person looking at the list takes names: the second is refused, nothing is written.
INSTANTIATE_TEST_SUITE_P(
    SameName, UnpackingFailure,
    ::testing::Values(
        FailureCase{"Twice", {{"game.nes", "one"}, {"game.nes", "two"}}, ZipUtil::Failure::SameName, "game.nes"},
        FailureCase{"OtherCase", {{"GAME.NES", "one"}, {"game.nes", "two"}}, ZipUtil::Failure::SameName, "game.nes"},
        FailureCase{"InvisibleCharacter",
                    {{"game.nes", "one"}, {"game\u200B.nes", "two"}},
                    ZipUtil::Failure::SameName,
                    "game\u200B.nes"},
        // Named as the unpacking reads it: composed.
        FailureCase{"ComposedOtherwise",
                    {{"caf\u00E9.nes", "one"}, {"cafe\u0301.nes", "two"}},
                    ZipUtil::Failure::SameName,
                    "caf\u00E9.nes"},
        FailureCase{"TrailingDot", {{"game.nes", "one"}, {"game.nes.", "two"}}, ZipUtil::Failure::SameName, "game.nes."},
        FailureCase{"FolderWhereAFileGoes",
                    {{"disc.bin/", "", 040755}, {"disc.bin", "x"}},
                    ZipUtil::Failure::SameName,
                    "disc.bin"},
        FailureCase{"FileWhereAFolderGoes",
                    {{"disc.bin", "x"}, {"Disc.bin/", "", 040755}},
                    ZipUtil::Failure::SameName,
                    "Disc.bin/"},
        FailureCase{"PathThroughAFile",
                    {{"data", "x"}, {"DATA/inner.txt", "y"}},
                    ZipUtil::Failure::SameName,
                    "DATA/inner.txt"},
        // The names the unpacking takes are those of the Unicode path fields.
        FailureCase{"UnicodePathsOfOneName",
                    {unicodeNamed("a.nes", "game.nes"), unicodeNamed("b.nes", "GAME.NES")},
                    ZipUtil::Failure::SameName,
                    "GAME.NES"},
        FailureCase{"OneFolderSpeltTwoWays",
                    {{"data/a.txt", "a"}, {"Data/b.txt", "b"}},
                    ZipUtil::Failure::SameName,
                    "Data/b.txt"}),
    [](const auto& info) { return std::string(info.param.label); });

// The archive with its directory's entries in the opposite order (their data stays
// where it is).
std::string withDirectoryReversed(const std::string& zip)
{
    const size_t begin = directoryOf(zip);
    const size_t end = endRecordOf(zip);
    std::vector<std::string> records;
    for (size_t at = begin; at < end;) {
        const size_t length = 46 + get16At(zip, at + 28) + get16At(zip, at + 30) + get16At(zip, at + 32);
        records.push_back(zip.substr(at, length));
        at += length;
    }
    std::string reversed = zip.substr(0, begin);
    for (auto record = records.rbegin(); record != records.rend(); ++record)
        reversed += *record;
    return reversed + zip.substr(end);
}

// A directory may list the entries in another order than their data lies in: each
// entry is held to its own listing.
TEST(ZipExtract, HoldsEachEntryToItsOwnListing)
{
    TempDir dir;
    writeBytes(dir / "a.zip", withDirectoryReversed(makeRawZip({{"short.txt", "s"},
                                                                {"data/", "", 040755},
                                                                {"data/long.bin", randomBytes(5000)},
                                                                {"empty.txt", ""}})));

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));

    ASSERT_TRUE(result) << result.entry;
    EXPECT_EQ(readFile(dir / "out/short.txt"), "s");
    EXPECT_EQ(readFile(dir / "out/data/long.bin").size(), 5000u);
    EXPECT_TRUE(fs::exists(dir / "out/empty.txt"));
}

// What is one name only to a careless reading stays two: a folder named again for each
// file in it, names differing by more than case, and folders spelt the same.
TEST(ZipExtract, KeepsNamesThatAreNotOne)
{
    TempDir dir;
    writeBytes(dir / "a.zip", makeRawZip({{"data/", "", 040755},
                                          {"data/a.txt", "a"},
                                          {"data/", "", 040755},
                                          {"data/b.txt", "b"},
                                          {"game1.nes", "1"},
                                          {"game2.nes", "2"},
                                          {"game.nes.bak", "bak"}}));

    const ZipUtil::Extraction result = ZipUtil::extract(wide(dir / "a.zip"), wide(dir / "out"));

    ASSERT_TRUE(result) << result.entry;
    EXPECT_EQ(treeOf(dir / "out"), (std::map<std::string, std::string>{{"data", "/"},
                                                                       {"data/a.txt", "a"},
                                                                       {"data/b.txt", "b"},
                                                                       {"game1.nes", "1"},
                                                                       {"game2.nes", "2"},
                                                                       {"game.nes.bak", "bak"}}));
}

// ---- hostile archives ----

struct HostileCase {
    const char* label;
    std::string name; // "@" stands for the sandbox folder's absolute path
    uint32_t unixMode;
};

class HostileArchive : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileArchive, IsRefusedWithNothingWrittenOutsideTheFolder)
{
    TempDir sandbox;
    std::string name = GetParam().name;
    if (name.front() == '@')
        name = sandbox.path().string() + name.substr(1);
    writeBytes(sandbox / "evil.zip",
               makeRawZip({{"first.txt", "fine"}, {name, "../escaped", GetParam().unixMode}, {"last.txt", "x"}}));

    EXPECT_FALSE(ZipUtil::extract(wide(sandbox / "evil.zip"), wide(sandbox / "out/inner")));

    // What the refused unpacking wrote inside its folder is gone again too.
    for (const auto& entry : fs::recursive_directory_iterator(sandbox.path()))
        EXPECT_EQ(fs::relative(entry.path(), sandbox.path()), "evil.zip");
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HostileArchive,
    ::testing::Values(HostileCase{"ParentFolder", "../escaped.txt", 0100644},
                      HostileCase{"ParentOfParent", "a/../../escaped.txt", 0100644},
                      HostileCase{"AbsoluteName", "@/escaped.txt", 0100644},
                      HostileCase{"DriveLetter", "C:\\escaped.txt", 0100644},
                      HostileCase{"BackslashParent", "a\\..\\..\\escaped.txt", 0100644},
                      HostileCase{"SymbolicLink", "link", 0120777},
                      HostileCase{"CharacterDevice", "tty", 0020644}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
