#pragma once

#include <string>

namespace httplib {
struct Response;
}

namespace demo {

// Picture answers larger than any real picture, or hostile in their structure, for tests
// of how a client copes.
enum class HugePicture {
    None,
    Declared,   // a GiB of bytes whose Content-Length says so
    Undeclared, // a GiB of bytes, chunked, with no length
    Endless,    // bytes without end, chunked, with no length
    Vast,       // a real PNG of a few MiB that declares 30000 x 30000 pixels
    Inside,     // a real PNG of a few hundred KiB, 8016 x 8016 pixels: just inside the
                // bounds of a picture the client decodes
    SvgzQuarterGiB, // a gzipped SVG document of about 255 KiB that inflates to 256 MiB
    SvgzGiB,        // one of about 1 MiB that inflates to 1 GiB
    SvgRects,       // an SVG document of 30 MB of empty rectangles
    SvgText,        // an SVG document of one text of 30 MB
    JpegScans,      // a baseline JPEG of 16384 x 4096 pixels, one scan per component
    IconPng,        // an icon whose directory says 16 x 16, around a PNG of 8000 x 8000
    PngTexts,       // a PNG of 16 x 16 pixels whose texts inflate to 1 GiB
};

// The names the control document uses: "", "declared", "undeclared", "endless",
// "vast", "inside", "svgz_256m", "svgz_1g", "svg_rects", "svg_text", "jpeg_scans",
// "icon_png", "png_texts". Throws std::invalid_argument for another name.
HugePicture hugePictureFromName(const std::string& name);
std::string hugePictureName(HugePicture kind);

// Answers with the picture of that kind (not None), sent as fast as the client takes it.
void sendHugePicture(httplib::Response& res, HugePicture kind);

} // namespace demo
