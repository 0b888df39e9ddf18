#include "ui/dialogs/PictureDialog.h"

#include <gtest/gtest.h>

namespace {

struct SizeCase {
    const char* name;
    QSize picture;
    int availableHeight;
    QSize expected;
};

class ViewerSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ViewerSize, FollowsTheFirstPicture)
{
    const SizeCase& c = GetParam();
    EXPECT_EQ(PictureDialog::sizeFor(c.picture, c.availableHeight, QSize(400, 354)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    PictureViewer, ViewerSize,
    ::testing::Values(SizeCase{"WideFitsTheScreen", {1200, 800}, 1040, {600, 400}},
                      SizeCase{"TallIsLimitedByTheScreen", {800, 2400}, 1040, {330, 990}},
                      SizeCase{"JustFitsLeaves50Pixels", {600, 990}, 1040, {600, 990}},
                      SizeCase{"UnloadedPictureKeepsTheFormSize", {0, 0}, 1040, {400, 354}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
