// What the disc chooser lists for a game of several ROM files: the part of each path
// that tells it from the others, in whole words.

#include "ui/mainwindow/DiscNames.h"

#include <gtest/gtest.h>

namespace {

// paths are the ROM files of one game, and parts are the labels expected for them, in the same
// order.
struct DiscCase {
    const char* name;
    std::vector<std::wstring> paths;
    QStringList parts;
};

// gtest finds this PrintTo by argument lookup, so a failing case is reported by its name and not
// as raw bytes.
void PrintTo(const DiscCase& c, std::ostream* out)
{
    *out << c.name;
}

class DiscParts : public ::testing::TestWithParam<DiscCase> {};

TEST_P(DiscParts, ShowWhatTellsEachDiscFromTheOthers)
{
    // Whole lists are compared, so a wrong order or count fails as surely as a wrong label.
    EXPECT_EQ(discParts(GetParam().paths), GetParam().parts);
}

// Game_1 and Game_10 must give "1" and "10", so the shared "1" is not cut off as common text;
// identical paths have nothing of their own and fall back to the whole file name.
INSTANTIATE_TEST_SUITE_P(
    Games, DiscParts,
    ::testing::Values(
        DiscCase{"numbered_after_an_underscore",
                 {L"/g/PS/1000001/A_1.cue", L"/g/PS/1000001/A_2.cue", L"/g/PS/1000001/A_3.cue"},
                 {"1", "2", "3"}},
        DiscCase{"in_brackets_at_the_end_of_a_long_name",
                 {L"/g/PS/2/Legend of the Crystal Warriors (Disc 1).bin",
                  L"/g/PS/2/Legend of the Crystal Warriors (Disc 2).bin"},
                 {"1", "2"}},
        DiscCase{"numbers_of_unequal_length", {L"/g/Game_1.bin", L"/g/Game_10.bin"}, {"1", "10"}},
        DiscCase{"words_that_begin_alike", {L"/g/Game Disc1.iso", L"/g/Game Disc2.iso"}, {"Disc1", "Disc2"}},
        DiscCase{"chinese_names", {L"/g/魔神英雄传 第一张.bin", L"/g/魔神英雄传 第二张.bin"}, {"第一张", "第二张"}},
        DiscCase{"one_folder_each", {L"/g/CD1/game.cue", L"/g/CD2/game.cue"}, {"CD1", "CD2"}},
        DiscCase{"nothing_of_its_own", {L"/g/game.cue", L"/g/game.cue"}, {"game.cue", "game.cue"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
