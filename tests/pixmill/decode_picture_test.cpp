#include "pixmill/DecodePicture.h"

#include "support/hostile_files.h"
#include "support/temp_dir.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

using pixmill::Fit;
using pixmill::PictureShape;

// Top half red, bottom half blue, and a green stripe down the left eighth.
QString writeSource(const testsupport::TempDir& dir, QSize size, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, size.width(), size.height() / 2, Qt::red);
    painter.fillRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2, Qt::blue);
    painter.fillRect(0, 0, size.width() / 8, size.height(), Qt::green);
    painter.end();
    const QString path = QString::fromStdString((dir / ("source." + std::string(format))).string());
    image.save(path, format);
    return path;
}

// The strongest channel of an opaque pixel, as a letter; '-' for a transparent one.
char colourOf(QRgb pixel)
{
    if (qAlpha(pixel) < 128)
        return '-';
    if (qRed(pixel) > qGreen(pixel) && qRed(pixel) > qBlue(pixel))
        return 'r';
    return qGreen(pixel) > qBlue(pixel) ? 'g' : 'b';
}

struct ShapeCase {
    const char* name;
    QSize source;
    const char* format;
    PictureShape shape;
    QSize pixels;
    // Colours at the bottom centre, on the left edge three quarters down, and in the
    // top-left corner.
    const char* colours;
};

class DecodePicture : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(DecodePicture, MakesThePictureIntoTheShape)
{
    const ShapeCase& c = GetParam();
    testsupport::TempDir dir;
    const QImage picture = pixmill::decodePicture(writeSource(dir, c.source, c.format), c.shape);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), c.pixels);
    EXPECT_EQ(picture.devicePixelRatio(), c.shape.devicePixelRatio);
    const int w = picture.width();
    const int h = picture.height();
    const std::string colours{colourOf(picture.pixel(w / 2, h - 2)), colourOf(picture.pixel(1, h * 3 / 4)),
                              colourOf(picture.pixel(0, 0))};
    EXPECT_EQ(colours, c.colours);
    // Pixmaps keep these two formats: the GUI thread converts nothing.
    EXPECT_EQ(picture.format(), c.shape.radius > 0 ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DecodePicture,
    ::testing::Values(
        // A cover on a tile: the full width, cut from the top.
        ShapeCase{"upright_cut_to_a_wide_tile", {300, 400}, "png", {{268, 168}, 1.0, 0, Fit::Crop}, {268, 168}, "rgg"},
        // A wide picture cut to a square loses its sides equally.
        ShapeCase{"wide_cut_to_a_square", {800, 300}, "jpg", {{100, 100}, 1.0, 0, Fit::Crop}, {100, 100}, "bbr"},
        ShapeCase{"stretched_and_rounded_for_a_double_density_screen", {300, 400}, "png",
                  {{70, 70}, 2.0, 8, Fit::Stretch}, {140, 140}, "bg-"},
        ShapeCase{"card_turned_for_an_upright_picture", {300, 400}, "png", {{180, 120}, 1.0, 8, Fit::CropTurned},
                  {120, 180}, "bg-"},
        ShapeCase{"card_kept_for_a_wide_picture", {640, 480}, "jpg", {{180, 120}, 1.0, 8, Fit::CropTurned},
                  {180, 120}, "bg-"},
        ShapeCase{"no_size_keeps_the_pictures_own", {300, 400}, "png", {QSize(), 1.0, 0, Fit::Stretch}, {300, 400},
                  "bgg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodePictureFile, ThatIsNoPictureGivesANullImage)
{
    testsupport::TempDir dir;
    const auto path = dir.write("x.png", "\x89PNG\r\n\x1a\n not really a picture");
    EXPECT_TRUE(pixmill::decodePicture(QString::fromStdString(path.string()), {{10, 10}, 1.0, 0, Fit::Crop}).isNull());
    EXPECT_TRUE(pixmill::decodePicture(QString::fromStdString((dir / "missing.png").string()), {}).isNull());
    // Whatever stands in a picture file's place is not read: nothing waits on it.
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, dir / "cover.png", &why)) << why;
        EXPECT_TRUE(pixmill::decodePicture(QString::fromStdString((dir / "cover.png").string()), {}).isNull());
    }
}

// A few MiB of PNG can declare gigapixels, which took seconds to decode: a picture
// beyond the bounds is refused before it is decoded; one at the bounds is decoded as
// usual. (One bit a pixel keeps the files quick to make.)
TEST(DecodePictureFile, OfAnAbsurdSizeGivesANullImage)
{
    struct Case {
        QSize size;
        bool decoded;
    };
    const Case cases[] = {
        {{pixmill::kMaxPictureSide + 1, 1}, false},
        {{1, pixmill::kMaxPictureSide + 1}, false},
        {{8193, 8192}, false},
        {{pixmill::kMaxPictureSide, 16}, true},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "x" << c.size.height());
        QImage source(c.size, QImage::Format_Mono);
        source.fill(0);
        const QString path = QString::fromStdString((dir / "vast.png").string());
        ASSERT_TRUE(source.save(path, "PNG"));
        source = QImage();
        EXPECT_EQ(pixmill::decodePicture(path, {{10, 10}, 1.0, 0, Fit::Stretch}).isNull(), !c.decoded);
    }
}

// Given up (the loader's request went), a decoding fails at its next read of the file.
TEST(DecodePictureFile, GivenUpGivesANullImage)
{
    testsupport::TempDir dir;
    const QString path = writeSource(dir, {300, 400}, "png");
    int reads = 0;
    const auto givenUpAfter = [&reads](int allowed) {
        reads = 0;
        return [&reads, allowed] { return ++reads > allowed; };
    };
    EXPECT_FALSE(pixmill::decodePicture(path, {{10, 10}}, givenUpAfter(1000)).isNull());
    EXPECT_TRUE(pixmill::decodePicture(path, {{10, 10}}, givenUpAfter(1)).isNull());
}

} // namespace
