/*
 * Pins the platform tables. emuTypeName gives game folder names, and getPlatformName gives
 * emulator folder names, spelling an unknown number as its digits where the game side gives an
 * empty name. The remaining cases fix which platform numbers need unpacking and the ROM extension
 * lists, with ZIP for platforms that have no list.
 */
#include "utils/EmulatorUtil.h"
#include "utils/GameUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Platform, GameAndEmulatorFolderNamesDifferOnlyWhereTheyMust)
{
    EXPECT_EQ(emuTypeName(MAMEPlus), "MAMEPlus");
    EXPECT_EQ(EmulatorUtil::getPlatformName(MAMEPlus), L"MAMEPLUS");
    EXPECT_EQ(emuTypeName(ALLEMULATOR), "ALLEMULATOR");
    EXPECT_EQ(EmulatorUtil::getPlatformName(ALLEMULATOR), L"全部机种");
    EXPECT_EQ(EmulatorUtil::getPlatformName(PS2), L"PS2");
}

TEST(Platform, UnknownNumberHasNoGameFolderButAnEmulatorFolderOfItsOwn)
{
    EXPECT_EQ(emuTypeName(147), "");
    EXPECT_EQ(EmulatorUtil::getPlatformName(147), L"147");
    // A negative number is spelled with its sign.
    EXPECT_EQ(EmulatorUtil::getPlatformName(-1), L"-1");
}

struct UnzipCase {
    int type;
    bool unzip;
};

class NeedUnzip : public ::testing::TestWithParam<UnzipCase> {};

TEST_P(NeedUnzip, OnlyDiscAndPcPlatformsUnpack)
{
    EXPECT_EQ(EmulatorUtil::needUnzip(GetParam().type), GetParam().unzip) << GetParam().type;
}

// Rows on both sides pin the set of platform numbers that unpack.
INSTANTIATE_TEST_SUITE_P(Platforms, NeedUnzip,
    ::testing::Values(UnzipCase{119, true}, UnzipCase{129, true}, UnzipCase{133, true}, UnzipCase{138, true},
                      UnzipCase{140, true}, UnzipCase{142, true}, UnzipCase{0, false}, UnzipCase{118, false},
                      UnzipCase{125, false}, UnzipCase{143, false}, UnzipCase{146, false}));

TEST(RomExtensions, PlatformsWithoutAListTakeZip)
{
    // Extensions are upper case and carry no dot.
    const std::vector<std::wstring> zip{L"ZIP"};
    EXPECT_EQ(GameUtil::getRomExtensions(MAMEPlus), zip);
    EXPECT_EQ(GameUtil::getRomExtensions(ARCADE), zip);
    EXPECT_EQ(GameUtil::getRomExtensions(147), zip);

    const auto gba = GameUtil::getRomExtensions(GBA);
    // Length and both ends are pinned, so a change to GBA's list or its order shows up here.
    ASSERT_EQ(gba.size(), 12u);
    EXPECT_EQ(gba.front(), L"GBA");
    EXPECT_EQ(gba.back(), L"SGB");
}

} // namespace
