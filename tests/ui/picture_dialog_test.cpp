/*
 * Tests the picture viewer dialog on two points. The first is PictureDialog::sizeFor, which turns
 * a picture size and the available screen height into the dialog size, with 400×354 as the form
 * size. The second is the carousel opened on a chosen index, which must end up showing that
 * picture whether or not the pointer enters it right after the dialog is shown.
 */
#include "ui/dialogs/PictureDialog.h"

#include <widgetkit/QtCarousel.h>

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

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

// In the tall case, 1040 minus 50 leaves 990 of height, and 800×990/2400 gives a width of 330. A
// 990-high picture just fits and keeps its size, and a 0×0 picture falls back to the form size.
INSTANTIATE_TEST_SUITE_P(
    PictureViewer, ViewerSize,
    ::testing::Values(SizeCase{"WideFitsTheScreen", {1200, 800}, 1040, {600, 400}},
                      SizeCase{"TallIsLimitedByTheScreen", {800, 2400}, 1040, {330, 990}},
                      SizeCase{"JustFitsLeaves50Pixels", {600, 990}, 1040, {600, 990}},
                      SizeCase{"UnloadedPictureKeepsTheFormSize", {0, 0}, 1040, {400, 354}}),
    [](const auto& info) { return std::string(info.param.name); });

// The viewer usually opens under the pointer (the user just clicked a screenshot):
// the pointer entering it must not keep the chosen picture from showing.
class ViewerStart : public ::testing::TestWithParam<bool> {};

TEST_P(ViewerStart, ShowsTheChosenPictureWhereverThePointerIs)
{
    // Each picture is one solid colour, so the pixel at the carousel's centre tells which picture
    // is showing.
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan};
    QList<BannerItem> pictures;
    for (const QColor& color : colors) {
        QPixmap pixmap(300, 200);
        pixmap.fill(color);
        pictures.append(BannerItem{pixmap, QString(), QVariant(color), QRect()});
    }
    PictureDialog dialog(QStringLiteral("Screenshots"), pictures, 2, nullptr);
    auto* carousel = dialog.findChild<QtCarousel*>();
    ASSERT_NE(carousel, nullptr);
    QSignalSpy changed(carousel, &QtCarousel::changed);

    dialog.show();
    if (GetParam()) {
        // The PointerOver case sends an enter event at (10,10) right after show.
        QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), carousel->mapToGlobal(QPointF(10, 10)));
        QCoreApplication::sendEvent(carousel, &enter);
    }
    const QPoint middle = carousel->rect().center();
    // Before the change signal arrives, colours[1], the picture before the chosen index 2, must
    // not be showing.
    EXPECT_NE(carousel->grab().toImage().pixelColor(middle), colors[1]) << "the picture before the chosen one";

    // Waits up to a second for the carousel's changed signal. Its first argument must be 2, and
    // the centre pixel must be blue.
    ASSERT_TRUE(changed.wait(1000));
    EXPECT_EQ(changed[0][0].toInt(), 2);
    EXPECT_EQ(carousel->currentIndex(), 2);
    EXPECT_EQ(carousel->grab().toImage().pixelColor(middle), colors[2]);
}

INSTANTIATE_TEST_SUITE_P(PictureViewer, ViewerStart, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "PointerOver" : "PointerAway"; });

} // namespace
