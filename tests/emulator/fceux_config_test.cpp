#include "emulator/FceuxConfig.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::wstring widePath(const fs::path& path)
{
    return helmkit::utf8ToWide(path.string());
}

// The file FCEUX gets when every option holds its default.
std::string defaultFile()
{
    const std::string text = testsupport::readFile(fs::path(EMULATOR_TEST_DATA) / "fceux-defaults.cfg");
    EXPECT_FALSE(text.empty());
    return text;
}

struct LineChange {
    std::string from; // a whole line of the default file, or empty to append
    std::string to;
};

// The default file with each line `from` replaced by `to`; every `from` must
// occur exactly once.
std::string defaultFileWith(const std::vector<LineChange>& changes)
{
    std::string text = "\n" + defaultFile();
    for (const LineChange& change : changes) {
        if (change.from.empty()) {
            text += change.to;
            continue;
        }
        const std::string from = "\n" + change.from;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << change.from;
        EXPECT_EQ(text.find(from, at + 1), std::string::npos) << change.from;
        if (at != std::string::npos)
            text.replace(at, from.size(), "\n" + change.to);
    }
    return text.substr(1);
}

// The option values live for the whole process: each test starts from what
// the previous one left, so it is put back afterwards.
class FceuxConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(path().parent_path());
        FceuxConfig().save(widePath(snapshot_), fceuxOptionTable);
    }
    void TearDown() override { FceuxConfig().load(widePath(snapshot_), fceuxOptionTable); }

    // Loads the file (when given) and saves it back; returns what was written.
    std::string roundTrip(const std::string* input)
    {
        if (input)
            dir_.write(relative_, *input);
        FceuxConfig config;
        config.load(widePath(path()), fceuxOptionTable);
        config.save(widePath(path()), fceuxOptionTable);
        return testsupport::readFile(path());
    }

    fs::path path() const { return dir_ / relative_; }

    testsupport::TempDir dir_;
    const fs::path relative_ = fs::path("\xE6\xA8\xA1\xE6\x8B\x9F") / "fceux.cfg";

private:
    testsupport::TempDir snapshotDir_;
    const fs::path snapshot_ = snapshotDir_ / "snapshot.cfg";
};

struct DefaultCase {
    const char* name;
    const char* input; // null: no file
};

class FceuxDefaultOutput : public FceuxConfigFile, public ::testing::WithParamInterface<DefaultCase> {};

TEST_P(FceuxDefaultOutput, WritesEveryOptionAtItsDefault)
{
    const std::string input = GetParam().input ? GetParam().input : "";
    EXPECT_EQ(roundTrip(GetParam().input ? &input : nullptr), defaultFile());
    EXPECT_EQ(std::distance(fs::directory_iterator(path().parent_path()), fs::directory_iterator()), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FceuxDefaultOutput, ::testing::Values(
    DefaultCase{"missing_file", nullptr},
    DefaultCase{"empty_file", ""},
    DefaultCase{"comments_and_blank_lines", "# FCEUX\r\n\r\n \t\n  # soundrate 1\n\t#\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FceuxConfigFile, MixedInputKeepsUnknownLinesAndRewritesOptions)
{
    const std::string input =
        "# written by hand\r\n"
        "!version 2\r\n"
        "  soundrate \t 22050\r\n"
        "DbgPosX -5\n"
        "\"palyo\" 0x01000000\n"
        "ntsccol\t0x0A0B\n"
        "goptions 12abc\n"
        "muteTurbo 0\n"
        "soundvolume base64:AQAAAA\n"
        "winsizemulx base64:AAAAAAAAAEA=\n"
        "\"cpalette\" base64:AQID\n"
        "ResumeROM /games/My Game (USA).nes  \n"
        "netplaynick   \n"
        "my#key value # not a comment\n"
        "zzz_unknown first\n"
        "\xC3\xA9t\xC3\xA9 1\n"
        "zzz_unknown second";

    const std::string expected = defaultFileWith({
        {"!version 1\n", "!version 2\n"},
        {"soundrate 44100\n", "soundrate 22050\n"},
        {"DbgPosX 0\n", "DbgPosX -5\n"},
        {"\"palyo\" 0\n", "\"palyo\" 1\n"},
        // two bytes set, the other two kept
        {"ntsccol 0\n", "ntsccol 2826\n"},
        {"goptions 1\n", "goptions 12\n"},
        {"muteTurbo 1\n", "muteTurbo 0\n"},
        // the bytes decoded before the incomplete group stay
        {"soundvolume 150\n", "soundvolume 1\n"},
        {"winsizemulx base64:AAAAAAAA8D8=\n", "winsizemulx base64:AAAAAAAAAEA=\n"},
        {"\"cpalette\" base64:" + std::string(256, 'A') + "\n", "\"cpalette\" base64:AQID" + std::string(252, 'A') + "\n"},
        {"ResumeROM \n", "ResumeROM /games/My Game (USA).nes  \n"},
        {"netgamekey \n", "my#key value # not a comment\nnetgamekey \n"},
        {"", "zzz_unknown second\n\xC3\xA9t\xC3\xA9 1\n"},
    });
    EXPECT_EQ(roundTrip(&input), expected);
}

TEST_F(FceuxConfigFile, OptionAbsentFromALaterFileKeepsItsValue)
{
    const std::string first = "soundrate 22050\nResumeROM game.nes\n";
    roundTrip(&first);
    const std::string second = "netplaynick player\n";
    EXPECT_EQ(roundTrip(&second), defaultFileWith({
        {"soundrate 44100\n", "soundrate 22050\n"},
        {"ResumeROM \n", "ResumeROM game.nes\n"},
        {"netplaynick \n", "netplaynick player\n"},
    }));
}

// Whatever stands in the configuration file's place reads as no file: nothing waits
// on it, reads without end or throws, and the options stay as they were.
TEST_F(FceuxConfigFile, WhatIsNoConfigurationFileReadsAsNone)
{
    const std::string before = roundTrip(nullptr);
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, path(), &why)) << why;
        FceuxConfig config;
        config.load(widePath(path()), fceuxOptionTable);
        const fs::path written = dir_ / "written.cfg";
        config.save(widePath(written), fceuxOptionTable);
        EXPECT_EQ(testsupport::readFile(written), before);
    }
}

// Whatever stands where the save writes before its rename: the save is given up at
// once (nothing waits on a FIFO, nothing is written into a device) and the
// configuration file stays as it was.
TEST_F(FceuxConfigFile, WhatIsNoFileWhereTheSaveWritesGivesTheSaveUp)
{
    const std::string before = roundTrip(nullptr);
    const fs::path temporary = path().string() + ".tmp";
    for (const testsupport::HostileFile shape :
         {testsupport::HostileFile::Fifo, testsupport::HostileFile::Folder, testsupport::HostileFile::Endless}) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, temporary, &why)) << why;
        FceuxConfig().save(widePath(path()), fceuxOptionTable);
        EXPECT_EQ(testsupport::readFile(path()), before);
    }
}

TEST_F(FceuxConfigFile, EmptyValueClearsAText)
{
    const std::string named = "ResumeROM game.nes\n";
    roundTrip(&named);
    const std::string cleared = "ResumeROM\n";
    EXPECT_EQ(roundTrip(&cleared), defaultFile());
}

struct PadCase {
    const char* name;
    int pad;
    bool changes;
};

class FceuxPadGuid : public FceuxConfigFile, public ::testing::WithParamInterface<PadCase> {};

TEST_P(FceuxPadGuid, FillsOffsetTwentyOfEveryRecordOfThePad)
{
    const GUID guid{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    const std::uint8_t memoryOrder[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                          0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    auto expected = fceuxGamePadConfig;
    if (GetParam().changes) {
        for (int record = 0; record < 10; ++record)
            std::memcpy(&expected[GetParam().pad * 840 + record * 84 + 20], memoryOrder, sizeof memoryOrder);
    }

    FceuxConfig::setPadGuid(guid, GetParam().pad);

    EXPECT_EQ(fceuxGamePadConfig, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FceuxPadGuid, ::testing::Values(
    PadCase{"first_pad", 0, true},
    PadCase{"last_pad", 3, true},
    PadCase{"negative_pad", -1, false},
    PadCase{"fifth_pad", 4, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FceuxConfigFile, PadGuidIsSavedIntoGamePadConfig)
{
    const GUID guid{0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    FceuxConfig config;
    config.load(widePath(path()), fceuxOptionTable);
    FceuxConfig::setPadGuid(guid, 0);
    config.save(widePath(path()), fceuxOptionTable);

    // Record 0 of pad 0: 8 zero bytes, scan code 0x21, 6 zero bytes, count 1,
    // then the GUID from byte 20 on.
    const std::string written = testsupport::readFile(path());
    EXPECT_NE(written.find("\nGamePadConfig base64:AAAAAAAAAAAhAAAAAAAAAAEAAAD/////////////////////AAAA"),
              std::string::npos);
}

// Keeps writes beyond a few bytes failing, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old_);
        const rlimit limit{bytes, old_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(FceuxConfigFile, FailedSaveKeepsTheOldFile)
{
    const std::string old = "!version 1\nsoundrate 22050\n";
    dir_.write(relative_, old);
    FceuxConfig config;
    config.load(widePath(path()), fceuxOptionTable);
    {
        FileSizeLimit limit(4096);
        config.save(widePath(path()), fceuxOptionTable);
    }
    EXPECT_EQ(testsupport::readFile(path()), old);
    EXPECT_EQ(std::distance(fs::directory_iterator(path().parent_path()), fs::directory_iterator()), 1);
}

} // namespace
