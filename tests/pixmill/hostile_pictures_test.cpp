// Picture files whose structure costs far more than their bytes, in every format the
// decoder reads and a few it refuses: each is refused before a decoder reads it, or
// decoded holding no more than the cost the decoding told (measured as what it adds
// to the resident set at its peak). The files are made here, a few KiB to a few MiB
// each.

#include "pixmill/DecodePicture.h"

#include "support/resident_peak.h"
#include "support/temp_dir.h"

#include <hostile/compressed.h>
#include <hostile/pictures.h>

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

using pixmill::DecodeEnd;
using pixmill::Fit;
using pixmill::PictureShape;

// Two forms of one MiB: the signed one compares with peaks and costs, and the unsigned one sizes
// the bytes the cases generate.
constexpr qint64 kMiB = qint64(1) << 20;
constexpr std::size_t kMiBytes = std::size_t(1) << 20;
// What a decoding holds beyond its reckoned cost and a refusal holds at all: the
// reader's own small buffers, a page here and there.
constexpr qint64 kSlack = 6 * kMiB;

// The shape most cases decode to: 268 x 168 at a ratio of 1, rounded by 8 and cropped. Each
// decoding therefore ends in a small picture, whatever the file declares.
const PictureShape kCover{{268, 168}, 1.0, 8, Fit::Crop};
// A default shape keeps the picture's own size, so the cases that use it hold the whole decoded
// picture.
const PictureShape kWhole{};

// The end and the reason are checked only as far as the expected outcome asks; the memory bound at
// the end of the test applies to all three.
enum class Outcome {
    Decoded,
    Refused,
    // Decoded, or failed by its decoder (a stream cut short, data it rejects): either
    // way within its cost.
    Read,
};

struct HostileCase {
    const char* name;
    // Builds the file's bytes only when the case runs, so no large file is held while the cases
    // are listed.
    std::function<std::string()> make;
    Outcome outcome;
    // A part of the refusal's reason.
    const char* why = "";
    PictureShape shape = kCover;
};

// Lets gtest print a case by its name instead of the raw bytes of its std::function.
void PrintTo(const HostileCase& c, std::ostream* out)
{
    *out << c.name;
}

// A plain, valid file of that format, encoded in memory through a QBuffer; it is used only to warm
// the readers.
std::string realPicture(const char* format, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

class HostilePicture : public ::testing::TestWithParam<HostileCase> {
protected:
    // The readers' plugins load at their first use: they are loaded before any peak
    // is measured.
    static void SetUpTestSuite()
    {
        // Each format is decoded once at 8 x 8, and the results are thrown away.
        testsupport::TempDir dir;
        for (const char* format : {"png", "jpg", "bmp", "gif", "ico"}) {
            const auto path = dir.write(std::string("warm.") + format, realPicture(format, {8, 8}));
            pixmill::decodePicture(QString::fromStdString(path.string()), kCover);
        }
        // The SVG reader is warmed on its own, with a small text document.
        const auto svg = dir.write("warm.svg", hostile::svg("<text y=\"20\">warm</text>"));
        pixmill::decodePicture(QString::fromStdString(svg.string()), kCover);
    }
};

TEST_P(HostilePicture, IsRefusedOrDecodedWithinItsCost)
{
    const HostileCase& c = GetParam();
    testsupport::TempDir dir;
    // The file is named picture, with no extension, so its name says nothing about its format.
    const QString path = QString::fromStdString(dir.write("picture", c.make()).string());
    pixmill::DecodedPicture result;
    const auto start = std::chrono::steady_clock::now();
    // Only the decoding runs inside the measured call; making the file happens before, so it adds
    // nothing to the peak.
    const qint64 peak = testsupport::residentPeakOf([&] { result = pixmill::decodePicture(path, c.shape); });
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The reason, reckoned cost, measured peak and time are printed for every case, passing or
    // not, to show how close each peak comes to its cost.
    std::printf("%s: %s, cost %lld MiB, peak %lld MiB, %lld ms\n", c.name, qPrintable(result.why),
                static_cast<long long>(result.cost / kMiB), static_cast<long long>(peak / kMiB),
                static_cast<long long>(took.count()));
    switch (c.outcome) {
    case Outcome::Decoded:
        EXPECT_EQ(result.end, DecodeEnd::Decoded) << result.why.toStdString();
        EXPECT_FALSE(result.picture.isNull());
        break;
    case Outcome::Refused:
        EXPECT_EQ(result.end, DecodeEnd::Refused);
        // Each refusal reason must contain the case's fragment; an empty fragment matches any
        // reason.
        EXPECT_TRUE(result.why.contains(QLatin1String(c.why))) << result.why.toStdString();
        break;
    case Outcome::Read:
        // A decoder's own failure is accepted here, but the memory bound below still applies to
        // it.
        EXPECT_TRUE(result.end == DecodeEnd::Decoded || result.end == DecodeEnd::Failed) << result.why.toStdString();
        break;
    }
    // The rule every case keeps: the peak added to the resident set stays within the reported cost
    // plus kSlack, for a refusal as for a decoding.
    EXPECT_LE(peak, result.cost + kSlack);
}

// A black square PNG of that side, changed as `change` asks.
std::string squarePng(std::uint32_t side, const std::function<void(hostile::Png&)>& change)
{
    // A default layout with the side set; change adjusts it before hostile::png encodes it.
    hostile::Png layout;
    layout.width = layout.height = side;
    change(layout);
    return hostile::png(layout);
}

// A PNG of 16 x 16 pixels with those chunks before and after its pixels.
std::string smallPngWith(std::vector<hostile::PngChunk> before, std::vector<hostile::PngChunk> after = {})
{
    // Sixteen pixels a side keeps the pixels negligible, so whatever memory a case holds comes
    // from its chunks.
    return squarePng(16, [&](hostile::Png& layout) {
        layout.beforePixels = std::move(before);
        layout.afterPixels = std::move(after);
    });
}

// An animation control and a frame's control that declares 2 Gpx across and down, then
// a frame's data of 64 MiB.
std::string animatedBeyondTheBounds()
{
    // A 26-byte control chunk; every byte not set below stays zero.
    std::string control(26, '\0');
    control[3] = 1;                   // sequence number
    control[4] = control[8] = '\x7f'; // width and height
    // The frame data inflates to 64 MiB of zeros, yet the case expects a decoded picture within
    // its cost.
    const std::string frame = std::string(4, '\0') + hostile::compressedZeros(hostile::Wrapper::Zlib, 64 * kMiBytes);
    return smallPngWith({{"acTL", std::string("\0\0\0\1\0\0\0\0", 8)}, {"fcTL", control}}, {{"fdAT", frame}});
}

// That many texts, each inflating to that many bytes.
std::vector<hostile::PngChunk> texts(int count, std::size_t inflated)
{
    // Count copies of one compressed text chunk; 128 copies of 7 MiB inflate to 896 MiB in all.
    return std::vector<hostile::PngChunk>(static_cast<std::size_t>(count), hostile::compressedPngText(inflated));
}

// The budget lies between two 16-bit RGBA cases. At 8 bytes a pixel, 4000 x 4000 is 128,000,000
// bytes and is decoded, while 6000 x 6000 is 288,000,000 bytes and is refused. For texts, one of 3
// MiB is decoded, while 128, or 16 after the pixels, of 7 MiB each are refused. A 16 x 16 header
// followed by a GiB of pixel data may decode or fail, provided it stays within its cost.
INSTANTIATE_TEST_SUITE_P(
    Png, HostilePicture,
    ::testing::Values(
        HostileCase{"rgb_8000", [] { return hostile::png(8000, 8000); }, Outcome::Decoded},
        HostileCase{"rgba_16_bit", [] { return hostile::png(4000, 4000, 16, 6); }, Outcome::Decoded},
        HostileCase{"grey_16_bit", [] { return hostile::png(4000, 4000, 16, 0); }, Outcome::Decoded},
        HostileCase{"palette", [] { return hostile::png(6000, 6000, 8, 3); }, Outcome::Decoded},
        HostileCase{"rgba_16_bit_beyond_the_budget", [] { return hostile::png(6000, 6000, 16, 6); }, Outcome::Refused,
                    "budget"},
        HostileCase{"interlaced", [] { return squarePng(4000, [](hostile::Png& layout) { layout.interlace = 1; }); },
                    Outcome::Decoded},
        HostileCase{"ten_thousand_pixel_chunks",
                    [] { return squarePng(2000, [](hostile::Png& layout) { layout.pixelChunks = 10000; }); },
                    Outcome::Decoded},
        HostileCase{"animated_frames_beyond_the_bounds", animatedBeyondTheBounds, Outcome::Decoded},
        HostileCase{"texts_inflating_to_a_gigabyte", [] { return smallPngWith(texts(128, 7 * kMiBytes)); },
                    Outcome::Refused, "texts and colour profile"},
        HostileCase{"texts_after_the_pixels", [] { return smallPngWith({}, texts(16, 7 * kMiBytes)); }, Outcome::Refused,
                    "texts and colour profile"},
        HostileCase{"profile_of_64_mib", [] { return smallPngWith({hostile::pngProfile(64 * kMiBytes)}); },
                    Outcome::Refused, "texts and colour profile"},
        HostileCase{"texts_within_the_bound", [] { return smallPngWith(texts(1, 3 * kMiBytes)); }, Outcome::Decoded},
        HostileCase{"small_header_a_gigabyte_of_pixels",
                    [] { return squarePng(16, [](hostile::Png& layout) { layout.extraPixelBytes = 1024 * kMiBytes; }); },
                    Outcome::Read},
        HostileCase{"cut_short",
                    [] {
                        // Halving the file cuts into its pixel data, so the decoder may fail,
                        // which Read allows.
                        const std::string whole = hostile::png(3000, 3000);
                        return whole.substr(0, whole.size() / 2);
                    },
                    Outcome::Read},
        HostileCase{"header_cut_short", [] { return hostile::png(3000, 3000).substr(0, 20); }, Outcome::Refused,
                    "header"},
        HostileCase{"vast", [] { return hostile::png(30000, 30000); }, Outcome::Refused, "beyond the bounds"},
        HostileCase{"rgb_8000_decoded_whole", [] { return hostile::png(7000, 7000); }, Outcome::Decoded, "", kWhole}),
    [](const auto& info) { return std::string(info.param.name); });

// Builds a JPEG layout; frame is the start-of-frame marker, 0xC0 for a baseline frame unless a
// case asks for another.
std::string jpegOf(int width, int height, std::vector<hostile::JpegComponent> components, hostile::JpegScans scans,
                   std::uint8_t frame = 0xC0)
{
    hostile::Jpeg layout;
    layout.width = width;
    layout.height = height;
    layout.components = std::move(components);
    layout.scans = scans;
    layout.frame = frame;
    return hostile::jpeg(layout);
}

// Three components each sampled 1 x 1; then three where the first is sampled 2 x 2, so the other
// two have a quarter of its samples each.
const std::vector<hostile::JpegComponent> k444{{1, 1}, {1, 1}, {1, 1}};
const std::vector<hostile::JpegComponent> k420{{2, 2}, {1, 1}, {1, 1}};

// Of the one-scan-per-component cases, 16384 x 4096 at 4:4:4 is 201,326,592 samples and is refused
// for the budget. 8192 x 4096 at 4:2:0 is 50,331,648 samples and is read. Frame marker 0xC2 is
// progressive, 0xC9 and 0xCA are arithmetic-coded, 0xC1 is extended sequential and 0xC3 is
// lossless.
INSTANTIATE_TEST_SUITE_P(
    Jpeg, HostilePicture,
    ::testing::Values(
        HostileCase{"one_scan_per_component_beyond_the_budget",
                    [] { return jpegOf(16384, 4096, k444, hostile::JpegScans::OnePerComponent); }, Outcome::Refused,
                    "budget"},
        HostileCase{"one_scan_per_component",
                    [] { return jpegOf(8192, 4096, k420, hostile::JpegScans::OnePerComponent); }, Outcome::Read},
        HostileCase{"progressive", [] { return jpegOf(8000, 4000, k420, hostile::JpegScans::Progressive, 0xC2); },
                    Outcome::Read},
        HostileCase{"interleaved_60_megapixels",
                    [] { return jpegOf(12000, 5000, k420, hostile::JpegScans::Interleaved); }, Outcome::Read},
        HostileCase{"restart_after_every_unit",
                    [] {
                        // A restart interval of 1 puts a restart marker after every unit of the
                        // 4000 x 4000 picture.
                        hostile::Jpeg layout;
                        layout.width = layout.height = 4000;
                        layout.restartInterval = 1;
                        return hostile::jpeg(layout);
                    },
                    Outcome::Read},
        HostileCase{"sampled_four_times_one_scan_each",
                    [] { return jpegOf(8000, 4000, {{4, 4}, {1, 1}, {1, 1}}, hostile::JpegScans::OnePerComponent); },
                    Outcome::Read},
        HostileCase{"arithmetic_progressive",
                    [] { return jpegOf(6000, 4000, k420, hostile::JpegScans::Progressive, 0xCA); }, Outcome::Read},
        HostileCase{"arithmetic_one_scan_per_component",
                    [] { return jpegOf(6000, 4000, k444, hostile::JpegScans::OnePerComponent, 0xC9); }, Outcome::Read},
        HostileCase{"cmyk_progressive",
                    [] {
                        // Four components, each sampled once, for a CMYK picture.
                        return jpegOf(6000, 3000, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, hostile::JpegScans::Progressive,
                                      0xC2);
                    },
                    Outcome::Read},
        HostileCase{"progressive_decoded_whole",
                    [] { return jpegOf(4000, 3000, k420, hostile::JpegScans::Progressive, 0xC2); }, Outcome::Read, "",
                    kWhole},
        HostileCase{"thirty_mib_of_profile_segments",
                    [] {
                        // 480 segments of marker 0xE2, 65000 bytes each, put 31,200,000 bytes
                        // around a 64 x 64 picture; it may be read or fail, but within its cost.
                        hostile::Jpeg layout;
                        layout.width = layout.height = 64;
                        for (int i = 0; i < 480; ++i)
                            layout.segments.push_back({0xE2, std::string(65000, 'p')});
                        return hostile::jpeg(layout);
                    },
                    Outcome::Read},
        HostileCase{"twelve_bit_samples",
                    [] {
                        // 12-bit samples in an extended sequential frame are refused with a reason
                        // naming 12 bits.
                        hostile::Jpeg layout;
                        layout.width = layout.height = 64;
                        layout.precision = 12;
                        layout.frame = 0xC1;
                        return hostile::jpeg(layout);
                    },
                    Outcome::Refused, "12 bits"},
        HostileCase{"lossless", [] { return jpegOf(64, 64, k444, hostile::JpegScans::Interleaved, 0xC3); },
                    Outcome::Refused, "lossless"},
        HostileCase{"height_after_the_first_scan", [] { return jpegOf(64, 0, k444, hostile::JpegScans::Interleaved); },
                    Outcome::Refused, "height"},
        HostileCase{"second_frame",
                    [] {
                        // A second frame after the first is refused rather than read.
                        hostile::Jpeg layout;
                        layout.width = layout.height = 64;
                        layout.secondFrame = true;
                        return hostile::jpeg(layout);
                    },
                    Outcome::Refused, "second frame"},
        HostileCase{"a_thousand_scans",
                    [] {
                        // A progressive 4000 x 4000 picture whose scans repeat 1000 times is
                        // refused for its scans.
                        hostile::Jpeg layout;
                        layout.width = layout.height = 4000;
                        layout.frame = 0xC2;
                        layout.scans = hostile::JpegScans::Progressive;
                        layout.repeatedScans = 1000;
                        return hostile::jpeg(layout);
                    },
                    Outcome::Refused, "scans"}),
    [](const auto& info) { return std::string(info.param.name); });

// A screen or frame of 8000, and a hundred thousand frames of 4000, may be read within their cost.
// A screen of 65535, or a frame placed at 60000, 60000, is refused as beyond the bounds.
INSTANTIATE_TEST_SUITE_P(
    Gif, HostilePicture,
    ::testing::Values(
        HostileCase{"screen_of_8000", [] { return hostile::gif(8000, 8000, 0, 0, 16, 16); }, Outcome::Read},
        HostileCase{"frame_beyond_the_screen", [] { return hostile::gif(16, 16, 0, 0, 8000, 8000); }, Outcome::Read},
        HostileCase{"frame_far_off_the_screen", [] { return hostile::gif(16, 16, 60000, 60000, 16, 16); },
                    Outcome::Refused, "beyond the bounds"},
        HostileCase{"no_screen", [] { return hostile::gif(0, 0, 0, 0, 8000, 8000); }, Outcome::Read},
        HostileCase{"a_hundred_thousand_frames", [] { return hostile::gif(4000, 4000, 0, 0, 4000, 4000, 100000); },
                    Outcome::Read},
        HostileCase{"screen_beyond_the_bounds", [] { return hostile::gif(65535, 65535, 0, 0, 1, 1); },
                    Outcome::Refused, "beyond the bounds"}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills a BMP layout. A negative height stores rows top down, and compression 1, 2 and 5 select
// 8-bit runs, 4-bit runs and an embedded PNG.
hostile::Bmp bmpOf(std::int32_t width, std::int32_t height, int depth, std::uint32_t compression = 0)
{
    hostile::Bmp layout;
    layout.width = width;
    layout.height = height;
    layout.depth = depth;
    layout.compression = compression;
    return layout;
}

// The run-length cases carry two bytes of pixels each, yet 6000 x 6000 (36,000,000 pixels) is read
// while 8000 x 8000 (64,000,000 pixels) is refused for the budget.
INSTANTIATE_TEST_SUITE_P(
    Bmp, HostilePicture,
    ::testing::Values(
        HostileCase{"true_colour", [] { return hostile::bmp(bmpOf(3000, 3000, 24)); }, Outcome::Decoded},
        HostileCase{"top_down", [] { return hostile::bmp(bmpOf(2500, -2500, 32)); }, Outcome::Decoded},
        HostileCase{"oldest_header",
                    [] {
                        hostile::Bmp layout = bmpOf(2000, 2000, 24);
                        // A 12-byte header, the smallest BMP header.
                        layout.headerSize = 12;
                        return hostile::bmp(layout);
                    },
                    Outcome::Decoded},
        HostileCase{"run_lengths_under_a_large_header",
                    [] {
                        hostile::Bmp layout = bmpOf(6000, 6000, 8, 1);
                        layout.pixels = std::string("\0\1", 2); // the end of the picture at once
                        return hostile::bmp(layout);
                    },
                    Outcome::Read},
        HostileCase{"run_lengths_beyond_the_budget",
                    [] {
                        hostile::Bmp layout = bmpOf(8000, 8000, 4, 2);
                        layout.pixels = std::string("\0\1", 2);
                        return hostile::bmp(layout);
                    },
                    Outcome::Refused, "budget"},
        HostileCase{"pixels_cut_short",
                    [] {
                        hostile::Bmp layout = bmpOf(3000, 3000, 24);
                        // Only 1000 of the 27,000,000 bytes that 3000 x 3000 at 3 bytes a pixel
                        // needs.
                        layout.pixels = std::string(1000, '\0');
                        return hostile::bmp(layout);
                    },
                    Outcome::Read},
        HostileCase{"a_png_inside", [] { return hostile::bmp(bmpOf(64, 64, 0, 5)); }, Outcome::Refused,
                    "does not decode"},
        HostileCase{"a_million_colours",
                    [] {
                        hostile::Bmp layout = bmpOf(64, 64, 8);
                        // A colour table of a million entries for an 8-bit picture, which can use
                        // at most 256, is refused.
                        layout.colours = 1000000;
                        return hostile::bmp(layout);
                    },
                    Outcome::Refused, "colours"}),
    [](const auto& info) { return std::string(info.param.name); });

// An entry may declare 16 x 16 while its data is a far larger picture; such cases decode within
// their cost. A vast or profile-laden second entry refuses the whole file.
INSTANTIATE_TEST_SUITE_P(
    Icon, HostilePicture,
    ::testing::Values(
        HostileCase{"small_entry_around_a_large_png", [] { return hostile::icon({{16, 16, hostile::png(8000, 8000)}}); },
                    Outcome::Decoded},
        HostileCase{"small_entry_around_a_large_bitmap",
                    [] { return hostile::icon({{16, 16, hostile::iconBitmap(2000, 2000)}}); }, Outcome::Decoded},
        HostileCase{"cursor_around_a_large_png", [] { return hostile::icon({{32, 32, hostile::png(4000, 4000)}}, true); },
                    Outcome::Decoded},
        HostileCase{"second_entry_vast",
                    [] { return hostile::icon({{16, 16, hostile::png(16, 16)}, {16, 16, hostile::png(30000, 30000)}}); },
                    Outcome::Refused, "beyond the bounds"},
        HostileCase{"second_entry_texts",
                    [] {
                        // The second entry's PNG carries a 64 MiB colour profile.
                        return hostile::icon(
                            {{16, 16, hostile::png(16, 16)}, {16, 16, smallPngWith({hostile::pngProfile(64 << 20)})}});
                    },
                    Outcome::Refused, "colour profile"},
        HostileCase{"entry_beyond_the_file",
                    [] {
                        // Cutting ten bytes from the end leaves the entry's data reaching past the
                        // file.
                        std::string file = hostile::icon({{16, 16, hostile::png(16, 16)}});
                        return file.substr(0, file.size() - 10);
                    },
                    Outcome::Refused, "beyond the file"},
        HostileCase{"thousands_of_entries_on_one_picture",
                    [] {
                        // Every entry names the same picture of many chunks: reckoning each
                        // would read it again and again.
                        hostile::Png layout;
                        // A 500 x 500 PNG split into 100,000 pixel chunks, shared by all 10,000
                        // entries.
                        layout.width = layout.height = 500;
                        layout.pixelChunks = 100000;
                        const std::string picture = hostile::png(layout);
                        // Ten thousand empty entries; their sizes and offsets are patched below.
                        std::string file = hostile::icon(std::vector<hostile::IconEntry>(10000, {16, 16, ""}));
                        for (int i = 0; i < 10000; ++i) {
                            const std::uint32_t size = static_cast<std::uint32_t>(picture.size());
                            // Each offset is the directory's length, since the picture is appended
                            // right after it.
                            const std::uint32_t offset = static_cast<std::uint32_t>(file.size());
                            for (int b = 0; b < 4; ++b) {
                                // The icon header takes 6 bytes and each directory entry 16. Bytes
                                // 8 to 11 of an entry hold its data size and bytes 12 to 15 its
                                // offset, least significant byte first.
                                file[6 + 16 * i + 8 + b] = static_cast<char>((size >> (8 * b)) & 0xff);
                                file[6 + 16 * i + 12 + b] = static_cast<char>((offset >> (8 * b)) & 0xff);
                            }
                        }
                        return file + picture;
                    },
                    Outcome::Refused, "allowance"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reserving the whole length first keeps the 30 MiB case from growing the string again and again.
std::string repeatedText(const std::string& unit, std::size_t count)
{
    std::string out;
    out.reserve(unit.size() * count);
    for (std::size_t i = 0; i < count; ++i)
        out += unit;
    return out;
}

// The bounds lie between paired cases: 19000 elements are drawn and 20001 refused, and 8000
// characters of text are drawn and 9000 refused. A gzip stream inflating to half a MiB is drawn,
// while two members of three quarters of a MiB each are refused together. A document of about 30
// MiB is refused for its bytes.
INSTANTIATE_TEST_SUITE_P(
    Svg, HostilePicture,
    ::testing::Values(
        HostileCase{"gzipped_inflating_to_256_mib", [] { return hostile::svgzInflatingTo(256 * kMiBytes); },
                    Outcome::Refused, "inflates"},
        HostileCase{"gzipped_inflating_to_a_gibibyte",
                    [] { return hostile::svgzInflatingTo(1024 * kMiBytes, std::string(64, ' ')); }, Outcome::Refused,
                    "inflates"},
        HostileCase{"gzipped_twice",
                    [] {
                        // The outer gzip inflates to another gzip stream rather than SVG text, so
                        // it is refused as no SVG.
                        const std::string inner = hostile::svgzInflatingTo(64 * kMiBytes);
                        return hostile::compressedRepeats(hostile::Wrapper::Gzip, inner, "", 0, "");
                    },
                    Outcome::Refused, "no SVG"},
        HostileCase{"thirty_mb_of_rectangles", [] { return hostile::svg(repeatedText("<rect/>", 30 * kMiBytes / 7)); },
                    Outcome::Refused, "bytes, more than"},
        HostileCase{"one_text_of_thirty_mb",
                    [] { return hostile::svg("<text y=\"20\">" + std::string(30 * kMiBytes, 'a') + "</text>"); },
                    Outcome::Refused, "bytes, more than"},
        HostileCase{"more_elements_than_the_bound",
                    [] { return hostile::svg(repeatedText("<rect width=\"3\" height=\"4\"/>", 20001)); },
                    Outcome::Refused, "elements"},
        HostileCase{"more_text_than_the_bound",
                    [] { return hostile::svg("<text y=\"20\">" + std::string(9000, 'a') + "</text>"); },
                    Outcome::Refused, "characters of text"},
        HostileCase{"entities_expanding_past_the_bound",
                    [] {
                        const std::string head = "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY a \""
                            + std::string(4000, 'a') + "\">]>";
                        // Each of 2000 uses of the entity expands to 4000 characters, 8,000,000 in
                        // all from a file of about 42 KB.
                        return head + hostile::svg(repeatedText("<rect class=\"&a;\"/>", 2000));
                    },
                    Outcome::Refused, "expand"},
        HostileCase{"nested_deeper_than_the_bound",
                    [] { return hostile::svg(repeatedText("<g>", 300) + repeatedText("</g>", 300)); },
                    Outcome::Refused, "nest"},
        HostileCase{"picture_of_a_local_file",
                    [] { return hostile::svg("<image width=\"10\" height=\"10\" xlink:href=\"/etc/hostname\"/>"); },
                    Outcome::Refused, "other files"},
        HostileCase{"picture_of_a_local_file_under_a_prefix",
                    [] {
                        // The same reference under other prefixes for the SVG and XLink namespaces
                        // is still refused, so the check follows the namespace, not the prefix.
                        return std::string("<s:svg xmlns:s=\"http://www.w3.org/2000/svg\" xmlns:x=\"http://www.w3.org/"
                                           "1999/xlink\" width=\"30\" height=\"40\"><s:image width=\"9\" "
                                           "height=\"9\" x:href=\"/etc/hostname\"/></s:svg>");
                    },
                    Outcome::Refused, "other files"},
        HostileCase{"gzip_members_past_the_bound_together",
                    [] {
                        // Two gzip members in a row, each inflating to three quarters of a MiB; a
                        // single member of half a MiB is drawn below.
                        const std::string member = hostile::svgzInflatingTo(kMiBytes * 3 / 4, "<!-- -->");
                        return member + member;
                    },
                    Outcome::Refused, "inflates"},
        HostileCase{"no_size", [] { return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect/></svg>"); },
                    Outcome::Refused, "without a size"},
        HostileCase{"size_beyond_the_bounds", [] { return hostile::svg("<rect/>", 100000, 100000); },
                    Outcome::Refused, "beyond the bounds"},
        HostileCase{"a_mib_of_path",
                    [] {
                        // 200,000 segments of five bytes make a million bytes of path data, which
                        // is still drawn.
                        return hostile::svg("<path stroke=\"red\" d=\"M0 0" + repeatedText(" l1 1", 200000) + "\"/>");
                    },
                    Outcome::Decoded},
        HostileCase{"elements_within_the_bound",
                    [] { return hostile::svg(repeatedText("<rect width=\"30\" height=\"40\" fill=\"red\"/>", 19000)); },
                    Outcome::Decoded},
        HostileCase{"text_within_the_bound",
                    [] { return hostile::svg("<text y=\"20\">" + std::string(8000, 'a') + "</text>"); },
                    Outcome::Decoded},
        HostileCase{"gzipped_within_the_bound", [] { return hostile::svgzInflatingTo(kMiBytes / 2, "<!-- -->"); },
                    Outcome::Decoded},
        HostileCase{"drawn_whole", [] { return hostile::svg("<rect width=\"300\" height=\"400\"/>", 4000, 4000); },
                    Outcome::Decoded, "", kWhole}),
    [](const auto& info) { return std::string(info.param.name); });

// The XPM, XBM and PPM files declare 8000 or 16000 pixels a side, and each is refused with a
// reason naming its format. An empty file has no picture format, and an HTML page is no SVG.
INSTANTIATE_TEST_SUITE_P(
    OtherFormats, HostilePicture,
    ::testing::Values(
        HostileCase{"pixmap_as_text",
                    [] { return std::string("/* XPM */\nstatic char* x[] = {\"8000 8000 1 1\", \". c #000000\"};\n"); },
                    Outcome::Refused, "XPM"},
        HostileCase{"bitmap_as_text",
                    [] { return std::string("#define x_width 8000\n#define x_height 8000\nstatic char x[] = {};\n"); },
                    Outcome::Refused, "XBM"},
        HostileCase{"anymap", [] { return std::string("P6\n16000 16000\n255\n"); }, Outcome::Refused, "anymap"},
        HostileCase{"empty", [] { return std::string(); }, Outcome::Refused, "no picture format"},
        HostileCase{"html", [] { return std::string("<html><body>not found</body></html>"); }, Outcome::Refused,
                    "no SVG"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
