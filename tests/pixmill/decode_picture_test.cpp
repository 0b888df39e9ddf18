#include "pixmill/DecodePicture.h"

#include "support/hostile_files.h"
#include "support/resident_peak.h"
#include "support/temp_dir.h"

#include <hostile/pictures.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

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
    const QImage picture = pixmill::decodePicture(writeSource(dir, c.source, c.format), c.shape).picture;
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
    EXPECT_EQ(pixmill::decodePicture(QString::fromStdString(path.string()), {{10, 10}, 1.0, 0, Fit::Crop}).end,
              pixmill::DecodeEnd::Refused);
    EXPECT_EQ(pixmill::decodePicture(QString::fromStdString((dir / "missing.png").string()), {}).end,
              pixmill::DecodeEnd::Failed);
    // Whatever stands in a picture file's place is not read: nothing waits on it.
    for (const testsupport::HostileFile shape : testsupport::hostileFiles()) {
        SCOPED_TRACE(testsupport::nameOf(shape));
        std::string why;
        ASSERT_TRUE(testsupport::putHostileFile(shape, dir / "cover.png", &why)) << why;
        EXPECT_TRUE(pixmill::decodePicture(QString::fromStdString((dir / "cover.png").string()), {}).picture.isNull());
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
        EXPECT_EQ(pixmill::decodePicture(path, {{10, 10}, 1.0, 0, Fit::Stretch}).end,
                  c.decoded ? pixmill::DecodeEnd::Decoded : pixmill::DecodeEnd::Refused);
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
    EXPECT_EQ(pixmill::decodePicture(path, {{10, 10}}, givenUpAfter(1000)).end, pixmill::DecodeEnd::Decoded);
    EXPECT_EQ(pixmill::decodePicture(path, {{10, 10}}, givenUpAfter(1)).end, pixmill::DecodeEnd::GivenUp);
}

// An SVG document is drawn at the shape's size, cut as it asks.
TEST(DecodePictureFile, SvgIsDrawnAtTheShapesSize)
{
    testsupport::TempDir dir;
    const auto path = dir.write("picture", R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="400">
        <rect width="300" height="200" fill="red"/><rect y="200" width="300" height="200" fill="blue"/>
        <rect width="37" height="400" fill="lime"/></svg>)");
    const QImage picture =
        pixmill::decodePicture(QString::fromStdString(path.string()), {{268, 168}, 1.0, 0, Fit::Crop}).picture;
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(268, 168));
    EXPECT_EQ(picture.format(), QImage::Format_ARGB32_Premultiplied);
    const std::string colours{colourOf(picture.pixel(134, 166)), colourOf(picture.pixel(1, 126))};
    EXPECT_EQ(colours, "rg");
}

// What decoding the pictures, each on a thread of its own and all at once, adds to the
// resident set at its peak.
qint64 peakOfDecoding(const std::vector<QString>& paths)
{
    std::atomic<int> decoded = 0;
    const qint64 peak = testsupport::residentPeakOf([&] {
        std::vector<std::thread> threads;
        for (const QString& path : paths) {
            threads.emplace_back([&decoded, path] {
                if (!pixmill::decodePicture(path, {{268, 168}, 1.0, 8, Fit::Crop}).picture.isNull())
                    ++decoded;
            });
        }
        for (auto& thread : threads)
            thread.join();
    });
    EXPECT_EQ(decoded, static_cast<int>(paths.size()));
    return peak;
}

// Covers of 6000 x 6000 pixels, each of which takes more than half of the decodes'
// budget: decoding four at once on four threads holds about what decoding one alone
// holds, not four times as much.
TEST(DecodeBudget, DecodesOnManyThreadsShareOneBudget)
{
    testsupport::TempDir dir;
    std::vector<QString> paths;
    {
        QImage source(6000, 6000, QImage::Format_RGB32);
        source.fill(Qt::darkCyan);
        ASSERT_TRUE(source.save(QString::fromStdString((dir / "cover.png").string()), "PNG", 80));
    }
    for (int i = 0; i < 4; ++i) {
        const std::filesystem::path copy = dir / ("cover" + std::to_string(i) + ".png");
        std::filesystem::copy_file(dir / "cover.png", copy);
        paths.push_back(QString::fromStdString(copy.string()));
    }
    const qint64 alone = peakOfDecoding({paths.front()});
    const qint64 together = peakOfDecoding(paths);
    std::printf("peak of one decode %lld MiB, of four at once %lld MiB\n", static_cast<long long>(alone >> 20),
                static_cast<long long>(together >> 20));
    ASSERT_GT(alone, 0);
    EXPECT_LT(together, alone * 3 / 2);
}

// An SVG document that takes long to draw: circles over its whole area.
std::filesystem::path writeSlowSvg(const testsupport::TempDir& dir, int circles)
{
    std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1000" height="1000">)";
    for (int i = 0; i < circles; ++i)
        svg += "<circle cx=\"" + std::to_string(i % 1000) + "\" cy=\"500\" r=\"700\" fill=\"#" +
               (i % 2 ? "204080" : "804020") + "\" fill-opacity=\"0.5\"/>";
    return dir.write("slow.svg", svg + "</svg>");
}

// A picture that takes a while to decode, in each way a decoding is given up: at the
// next band of an SVG drawing, and at the next read of the file (the picture of an
// icon included, which is read from its part of the file, not from a copy).
struct SlowPicture {
    const char* name;
    std::function<std::filesystem::path(const testsupport::TempDir&)> write;
    PictureShape shape;
};

void PrintTo(const SlowPicture& picture, std::ostream* out)
{
    *out << picture.name;
}

class GivenUpDecoding : public ::testing::TestWithParam<SlowPicture> {};

// Given up while it decodes, a picture ends in a small part of the time its whole
// decoding takes.
TEST_P(GivenUpDecoding, EndsSoon)
{
    testsupport::TempDir dir;
    const QString path = QString::fromStdString(GetParam().write(dir).string());
    const PictureShape shape = GetParam().shape;
    const auto start = Clock::now();
    ASSERT_FALSE(pixmill::decodePicture(path, shape).picture.isNull());
    const auto whole = Clock::now() - start;

    std::atomic<bool> givenUp = false;
    Clock::time_point end;
    std::thread decoder([&] {
        EXPECT_EQ(pixmill::decodePicture(path, shape, [&givenUp] { return givenUp.load(); }).end,
                  pixmill::DecodeEnd::GivenUp);
        end = Clock::now();
    });
    std::this_thread::sleep_for(whole / 5);
    const auto cancelledAt = Clock::now();
    givenUp = true;
    decoder.join();
    using std::chrono::milliseconds;
    std::printf("whole decoding %lld ms, ended %lld ms after it was given up\n",
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(whole).count()),
                static_cast<long long>(std::chrono::duration_cast<milliseconds>(end - cancelledAt).count()));
    EXPECT_LT(end - cancelledAt, whole / 4);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GivenUpDecoding,
    ::testing::Values(
        SlowPicture{"svg_drawing", [](const testsupport::TempDir& dir) { return writeSlowSvg(dir, 400); },
                    {{1000, 1000}, 1.0, 0, Fit::Stretch}},
        SlowPicture{"png",
                    [](const testsupport::TempDir& dir) { return dir.write("large.png", hostile::png(8000, 8000)); },
                    {{268, 168}, 1.0, 8, Fit::Crop}},
        SlowPicture{"png_inside_an_icon",
                    [](const testsupport::TempDir& dir) {
                        return dir.write("large.ico", hostile::icon({{16, 16, hostile::png(8000, 8000)}}));
                    },
                    {{268, 168}, 1.0, 8, Fit::Crop}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
