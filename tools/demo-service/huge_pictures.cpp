/*
 * Serves picture answers that are oversized or hostile in their structure. Names map to
 * HugePicture by index in a table, whose order must match the enum's. sendHugePicture either
 * streams zeros under an image type (with a GiB Content-Length, chunked up to a GiB, or chunked
 * without end) or sends a picture from madePicture. Each built picture is a function-local static,
 * so it is made by the hostile library on the first request for its kind and reused afterwards.
 */
#include "huge_pictures.h"

#include <hostile/pictures.h>
#include <httplib.h>

#include <array>
#include <cstdint>
#include <stdexcept>

namespace demo {

namespace {

constexpr std::array kNames = {"",          "declared", "undeclared", "endless",  "vast",     "inside",   "svgz_256m",
                               "svgz_1g",   "svg_rects", "svg_text",  "jpeg_scans", "icon_png", "png_texts"};
constexpr size_t kGiB = size_t(1) << 30;
constexpr size_t kMiB = size_t(1) << 20;
constexpr size_t kPiece = size_t(64) << 10;

// Sends zeros until `total` went out (none: without end).
bool sendZeros(size_t offset, size_t total, httplib::DataSink& sink)
{
    // Built once and shared by every stream; each write sends a slice of it.
    static const std::string zeros(kPiece, '\0');
    if (offset >= total)
        return false;
    // At most 64 KiB per write, less on the last piece before `total`.
    return sink.write(zeros.data(), std::min(kPiece, total - offset));
}

// A black RGB picture (grey or a palette would be refused by Qt's own allocation limit,
// and decoded by nobody).
std::string blackPng(std::uint32_t side)
{
    return hostile::png(side, side);
}

std::string repeated(const std::string& unit, size_t bytes)
{
    std::string out;
    out.reserve(bytes);
    // Only whole units are added, so the result can fall short of `bytes` by less than one unit:
    // 30 MiB of "<rect/>" (7 bytes) gives 4493897 units, 31457279 bytes.
    while (out.size() + unit.size() <= bytes)
        out += unit;
    return out;
}

std::string pngWithTexts()
{
    hostile::Png layout;
    // 128 texts of 7 MiB each come to 896 MiB inflated behind 16 x 16 pixels.
    layout.width = layout.height = 16;
    // Texts each just below what the PNG reader inflates of one.
    for (int i = 0; i < 128; ++i)
        layout.beforePixels.push_back(hostile::compressedPngText(7 * kMiB));
    return hostile::png(layout);
}

// A picture's bytes with its content type; madePicture hands out references to static ones, which
// live until the program ends.
struct Made {
    std::string bytes;
    const char* type;
};

// The picture of a kind sent whole, made the first time it is asked for.
const Made& madePicture(HugePicture kind)
{
    switch (kind) {
    case HugePicture::Vast: {
        static const Made made{blackPng(30000), "image/png"};
        return made;
    }
    case HugePicture::Inside: {
        static const Made made{blackPng(8016), "image/png"};
        return made;
    }
    case HugePicture::SvgzQuarterGiB: {
        static const Made made{hostile::svgzInflatingTo(256 * kMiB), "image/svg+xml"};
        return made;
    }
    case HugePicture::SvgzGiB: {
        static const Made made{hostile::svgzInflatingTo(kGiB, std::string(64, ' ')), "image/svg+xml"};
        return made;
    }
    case HugePicture::SvgRects: {
        static const Made made{hostile::svg(repeated("<rect/>", 30 * kMiB)), "image/svg+xml"};
        return made;
    }
    case HugePicture::SvgText: {
        static const Made made{hostile::svg("<text y=\"20\">" + std::string(30 * kMiB, 'a') + "</text>"),
                               "image/svg+xml"};
        return made;
    }
    case HugePicture::JpegScans: {
        hostile::Jpeg layout;
        layout.width = 16384;
        layout.height = 4096;
        layout.components = {{1, 1}, {1, 1}, {1, 1}};
        layout.scans = hostile::JpegScans::OnePerComponent;
        // The static is initialised only on the first call, so only that call's layout is used.
        static const Made made{hostile::jpeg(layout), "image/jpeg"};
        return made;
    }
    case HugePicture::IconPng: {
        static const Made made{hostile::icon({{16, 16, blackPng(8000)}}), "image/x-icon"};
        return made;
    }
    case HugePicture::PngTexts: {
        static const Made made{pngWithTexts(), "image/png"};
        return made;
    }
    // None and the three streamed kinds never reach here from sendHugePicture, which handles them
    // first.
    default:
        throw std::logic_error("not a picture sent whole");
    }
}

} // namespace

HugePicture hugePictureFromName(const std::string& name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i])
            return static_cast<HugePicture>(i);
    }
    throw std::invalid_argument("huge_pictures takes \"declared\", \"undeclared\", \"endless\", \"vast\", \"inside\", "
                                "\"svgz_256m\", \"svgz_1g\", \"svg_rects\", \"svg_text\", \"jpeg_scans\", "
                                "\"icon_png\" or \"png_texts\"");
}

std::string hugePictureName(HugePicture kind)
{
    return kNames.at(static_cast<size_t>(kind));
}

void sendHugePicture(httplib::Response& res, HugePicture kind)
{
    switch (kind) {
    case HugePicture::None:
        break;
    case HugePicture::Declared:
        res.set_content_provider(kGiB, "image/png", [](size_t offset, size_t, httplib::DataSink& sink) {
            return sendZeros(offset, kGiB, sink);
        });
        break;
    case HugePicture::Undeclared:
    case HugePicture::Endless: {
        // Undeclared stops after a GiB; Endless uses SIZE_MAX as the total.
        const size_t total = kind == HugePicture::Endless ? SIZE_MAX : kGiB;
        res.set_chunked_content_provider("image/png", [total](size_t offset, httplib::DataSink& sink) {
            if (offset < total)
                return sendZeros(offset, total, sink);
            // Reached at the total: done() ends the chunked body properly instead of breaking off
            // the connection.
            sink.done();
            return true;
        });
        break;
    }
    default: {
        // Every remaining kind is a picture built whole, sent with its own type and a normal
        // length.
        const Made& made = madePicture(kind);
        res.set_content(made.bytes, made.type);
        break;
    }
    }
}

} // namespace demo
