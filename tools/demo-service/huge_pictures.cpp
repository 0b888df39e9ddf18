#include "huge_pictures.h"

#include "deflated.h"

#include <httplib.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace demo {

namespace {

constexpr std::array kNames = {"", "declared", "undeclared", "endless", "vast", "inside"};
constexpr size_t kGiB = size_t(1) << 30;
constexpr size_t kPiece = size_t(64) << 10;
// Multiples of the rows deflated at once.
constexpr uint32_t kVastSide = 30000;
constexpr uint32_t kInsideSide = 8016;

void appendBigEndian(std::string& out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void appendChunk(std::string& png, const char* type, const std::string& data)
{
    appendBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    appendBigEndian(png, static_cast<uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// Black rows of 8-bit RGB (grey or a palette would be refused by Qt's own allocation
// limit, and decoded by nobody), compressed: one block of rows is deflated once, after
// a full flush so that it refers to nothing before it, and repeated.
std::string blackRows(uint32_t width, uint32_t height)
{
    constexpr uint32_t kBlockRows = 48;
    const std::string block(size_t(width * 3 + 1) * kBlockRows, '\0'); // each row: filter type 0, pixels
    z_stream stream{};
    if (deflateInit(&stream, Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("deflateInit failed");
    std::string out = deflated(stream, block, Z_FULL_FLUSH); // with the stream's header
    const std::string repeated = deflated(stream, block, Z_FULL_FLUSH);
    deflateEnd(&stream);
    const uLong blockSum = adler32(1, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
    uLong sum = blockSum;
    for (uint32_t rows = kBlockRows; rows < height; rows += kBlockRows) {
        out += repeated;
        sum = adler32_combine(sum, blockSum, static_cast<z_off_t>(block.size()));
    }
    out += std::string("\x03\x00", 2); // the last block: empty, fixed codes
    appendBigEndian(out, static_cast<uint32_t>(sum));
    return out;
}

std::string blackPng(uint32_t side)
{
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, side);
    appendBigEndian(header, side);
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8-bit RGB, deflate, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", blackRows(side, side));
    appendChunk(png, "IEND", "");
    return png;
}

// Sends zeros until `total` went out (none: without end).
bool sendZeros(size_t offset, size_t total, httplib::DataSink& sink)
{
    static const std::string zeros(kPiece, '\0');
    if (offset >= total)
        return false;
    return sink.write(zeros.data(), std::min(kPiece, total - offset));
}

} // namespace

HugePicture hugePictureFromName(const std::string& name)
{
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (name == kNames[i])
            return static_cast<HugePicture>(i);
    }
    throw std::invalid_argument("huge_pictures takes \"declared\", \"undeclared\", \"endless\", \"vast\" or \"inside\"");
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
        const size_t total = kind == HugePicture::Endless ? SIZE_MAX : kGiB;
        res.set_chunked_content_provider("image/png", [total](size_t offset, httplib::DataSink& sink) {
            if (offset < total)
                return sendZeros(offset, total, sink);
            sink.done();
            return true;
        });
        break;
    }
    case HugePicture::Vast: {
        static const std::string png = blackPng(kVastSide);
        res.set_content(png, "image/png");
        break;
    }
    case HugePicture::Inside: {
        static const std::string png = blackPng(kInsideSide);
        res.set_content(png, "image/png");
        break;
    }
    }
}

} // namespace demo
