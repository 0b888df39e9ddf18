/*
 * Tests OvUtil::cropFile, which copies the last bytes of a file into OvUtil::tmpDir under the same
 * file name and returns the copy's path. It returns an empty string when either file cannot be
 * opened or the source is no readable file. The CropFile fixture points the shared tmpDir at a
 * fresh folder in SetUp and puts the saved value back in TearDown, so later tests see it
 * unchanged.
 */
#include "utils/OvUtil.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct CropCase {
    const char* name;
    size_t size;
    size_t kept; // the last bytes the copy holds
};

class CropFile : public ::testing::TestWithParam<CropCase> {
protected:
    testsupport::TempDir dir;
    // Initialised before SetUp overwrites it, so it holds the value from before the test.
    std::wstring savedTmp = OvUtil::tmpDir;
    void SetUp() override
    {
        fs::create_directories(dir.path() / "tmp");
        OvUtil::tmpDir = helmkit::utf8ToWide((dir.path() / "tmp").string());
    }
    void TearDown() override { OvUtil::tmpDir = savedTmp; }
};

TEST_P(CropFile, CopiesTheTailIntoTheTemporaryFolder)
{
    const CropCase& c = GetParam();
    std::string content(c.size, '\0');
    for (size_t i = 0; i < c.size; ++i)
        content[i] = static_cast<char>(i * 7 % 251); // bytes of every kind, no conversion wanted
    const fs::path log = dir.path() / "orvane_2026-12-14.log";
    std::ofstream(log, std::ios::binary) << content;

    const std::wstring copy = OvUtil::cropFile(helmkit::utf8ToWide(log.string()));

    EXPECT_EQ(fs::path(helmkit::wideToUtf8(copy)), dir.path() / "tmp" / "orvane_2026-12-14.log");
    // At most 262144 bytes are kept: 300000 keeps its last 262144, 262144 keeps all, and an empty
    // file gives an empty copy.
    EXPECT_EQ(readAll(helmkit::wideToUtf8(copy)), content.substr(c.size - c.kept));
}

INSTANTIATE_TEST_SUITE_P(Sizes, CropFile,
                         ::testing::Values(CropCase{"small", 1000, 1000}, CropCase{"large", 300000, 262144},
                                           CropCase{"exact", 262144, 262144}, CropCase{"empty", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CropFile, GivesNothingWhenEitherFileCannotBeOpened)
{
    EXPECT_EQ(OvUtil::cropFile(helmkit::utf8ToWide((dir.path() / "missing.log").string())), L"");

    const fs::path log = dir.path() / "present.log";
    std::ofstream(log) << "text";
    // The source exists but the target folder does not, so nothing can be written.
    OvUtil::tmpDir = helmkit::utf8ToWide((dir.path() / "no-such-folder").string());
    EXPECT_EQ(OvUtil::cropFile(helmkit::utf8ToWide(log.string())), L"");
}

// Whatever stands in the log's place gives nothing at once, and nothing is copied.
TEST_F(CropFile, GivesNothingForWhatIsNoReadableFile)
{
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        const fs::path log = dir.path() / "orvane.log";
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, log, &why)) << why;
        EXPECT_EQ(OvUtil::cropFile(helmkit::utf8ToWide(log.string())), L"");
        // The temporary folder must stay empty, so nothing was copied.
        EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
    }
}

} // namespace
