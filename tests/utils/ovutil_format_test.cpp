/*
 * Tests OvUtil's formatting and folder helpers: formatSize, formatDuration, cropPixmap,
 * makeLocalGameDirs, and trOVJoined's translation of a list of names split by bars.
 * makeLocalGameDirs reads its download root from OvUtil::config, so LocalGameDirs creates a Config
 * in a temporary folder in SetUp and deletes it and sets the pointer to null in TearDown. The
 * translation test installs its own QTranslator only for as long as it runs.
 */
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include "support/temp_dir.h"

#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTranslator>

#include <fstream>
#include <map>
#include <set>

namespace fs = std::filesystem;

namespace {

struct SizeCase {
    uint64_t bytes;
    const char* text;
};

class FormatSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FormatSize, UsesTheLargestFittingUnit)
{
    EXPECT_EQ(OvUtil::formatSize(GetParam().bytes), GetParam().text);
}

// Steps are of 1024 with two decimals: 1023 stays in bytes, 1536 / 1024 gives 1.50 KB, and
// UINT64_MAX, just under 16 EB, rounds to 16.00 EB.
INSTANTIATE_TEST_SUITE_P(Sizes, FormatSize,
                         ::testing::Values(SizeCase{0, "0.00 B"}, SizeCase{1023, "1023.00 B"},
                                           SizeCase{1024, "1.00 KB"}, SizeCase{1536, "1.50 KB"},
                                           SizeCase{5ull * 1024 * 1024 * 1024, "5.00 GB"},
                                           SizeCase{UINT64_MAX, "16.00 EB"}));

struct DurationCase {
    uint64_t start;
    uint64_t end;
    const char* text;
};

class FormatDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(FormatDuration, PrintsHoursMinutesSeconds)
{
    EXPECT_EQ(OvUtil::formatDuration(GetParam().start, GetParam().end), GetParam().text);
}

// Hours do not wrap at 24: 25 * 3600 + 61 seconds gives 25:01:01, and 100 hours print in three
// digits.
INSTANTIATE_TEST_SUITE_P(Durations, FormatDuration,
                         ::testing::Values(DurationCase{100, 100, "00:00:00"}, DurationCase{0, 59, "00:00:59"},
                                           DurationCase{1700000000, 1700000000 + 25 * 3600 + 61, "25:01:01"},
                                           DurationCase{0, 100 * 3600, "100:00:00"}));

struct CropCase {
    const char* name;
    QSize target;
    QSize source;
    QRect part; // the part of the source expected; the whole source when it comes back unchanged
};

class CropPixmap : public ::testing::TestWithParam<CropCase> {};

// A source whose every pixel tells its own position, so the part taken can be read back.
QImage positionImage(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

TEST_P(CropPixmap, TakesTheCentredTopPart)
{
    const QImage source = positionImage(GetParam().source);
    const QPixmap result = OvUtil::cropPixmap(GetParam().target, QPixmap::fromImage(source));
    // Both sides are brought to RGB32 so that only the pixels are compared.
    EXPECT_EQ(result.toImage().convertToFormat(QImage::Format_RGB32), source.copy(GetParam().part));
}

INSTANTIATE_TEST_SUITE_P(
    Covers, CropPixmap,
    ::testing::Values(CropCase{"Wider", {100, 100}, {400, 300}, {50, 0, 300, 300}},
                      CropCase{"Taller", {100, 100}, {300, 400}, {0, 0, 300, 300}},
                      CropCase{"AlmostSameRatio", {200, 100}, {400, 201}, {0, 0, 400, 201}},
                      CropCase{"EmptyTarget", {0, 0}, {40, 30}, {0, 0, 40, 30}},
                      CropCase{"ZeroWidthTarget", {0, 50}, {40, 30}, {0, 0, 40, 30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CropPixmapOfNothing, ReturnsTheEmptySource)
{
    EXPECT_TRUE(OvUtil::cropPixmap({100, 100}, QPixmap()).isNull());
}

class LocalGameDirs : public ::testing::Test {
protected:
    void SetUp() override { OvUtil::config = new Config(helmkit::utf8ToWide((dir_ / "orvane.cfg").string())); }
    void TearDown() override
    {
        delete OvUtil::config;
        OvUtil::config = nullptr;
    }

    testsupport::TempDir dir_;
};

TEST_F(LocalGameDirs, MakesOneFolderPerPlatformAgainAndAgain)
{
    OvUtil::config->RomPath = helmkit::utf8ToWide((dir_ / "Games").string());

    // The second call finds the folders already there and must succeed as well; an empty string
    // means no problem.
    ASSERT_EQ(OvUtil::makeLocalGameDirs(), "");
    ASSERT_EQ(OvUtil::makeLocalGameDirs(), "");

    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(dir_ / "Games/LocalGame"))
        made.insert(entry.path().filename().string());
    // The set must match exactly: eighteen folders under LocalGame, one per platform, with nothing
    // extra.
    const std::set<std::string> platforms{"PS",  "GBA", "SFC", "MD", "MAME", "GBC", "FC",       "ARCADE", "NDS",
                                          "PSP", "N64", "WSC", "DC", "PC",   "WII", "PS2", "MAMEPlus", "PCE"};
    EXPECT_EQ(made, platforms);
}

// A download folder that cannot hold games says why, naming the folder: a file on the
// way, or a link to a disk that is not mounted (the link is left as it is).
TEST_F(LocalGameDirs, SayWhyTheDownloadFolderCannotBeUsed)
{
    // A plain file named occupied means occupied/Games cannot be made.
    std::ofstream(dir_ / "occupied") << "";
    // A dangling link stands for a disk that is not mounted.
    fs::create_symlink(dir_ / "unmounted/disk", dir_ / "linked");
    const struct {
        const char* romPath;
        const char* why;
    } cases[] = {
        {"occupied/Games", "路径中的一部分是文件而不是文件夹"},
        {"linked", "它所在的磁盘或网络位置可能未连接"},
        {"linked/Games", "它所在的磁盘或网络位置可能未连接"},
    };
    for (const auto& c : cases) {
        const fs::path romPath = dir_ / c.romPath;
        OvUtil::config->RomPath = helmkit::utf8ToWide(romPath.string());
        const QString problem = OvUtil::makeLocalGameDirs();
        EXPECT_TRUE(problem.contains(QString::fromStdString(romPath.string()))) << problem.toStdString();
        EXPECT_TRUE(problem.contains(QString::fromUtf8(c.why))) << problem.toStdString();
    }
    // The link must stay a link, and its target must not be created through it.
    EXPECT_TRUE(fs::is_symlink(dir_ / "linked"));
    EXPECT_FALSE(fs::exists(dir_ / "unmounted"));
}

// Stands in for a catalogue with a few names of the context "OV".
class ServiceNames : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const std::map<QString, QString> names{{"中文", "Chinese"}, {"英文", "English"}};
        const auto it = names.find(QString::fromUtf8(source));
        // Gives the English name only in the OV context for a known source; an empty result makes
        // Qt fall back to the source text.
        return QByteArray(context) == "OV" && it != names.end() ? it->second : QString();
    }
    // Reports itself as holding translations, as a loaded catalogue would.
    bool isEmpty() const override { return false; }
};

struct LanguagesCase {
    const char* languages;
    const char* shown;
};

class TranslatedLanguages : public ::testing::TestWithParam<LanguagesCase> {};

TEST_P(TranslatedLanguages, TranslatesEachPart)
{
    ServiceNames names;
    QCoreApplication::installTranslator(&names);
    EXPECT_EQ(trOVJoined(GetParam().languages), QString::fromUtf8(GetParam().shown));
    QCoreApplication::removeTranslator(&names);
}

INSTANTIATE_TEST_SUITE_P(Games, TranslatedLanguages,
                         ::testing::Values(LanguagesCase{"", ""}, LanguagesCase{"中文", "Chinese"},
                                           LanguagesCase{"中文|英文|日文", "Chinese|English|日文"},
                                           LanguagesCase{"中文||英文", "Chinese||English"}));

} // namespace
