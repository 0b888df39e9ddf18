#include "hostile/compressed.h"
#include "hostile/pictures.h"

#include <zlib.h>

namespace hostile {

namespace {

void appendBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

void appendChunk(std::string& png, const PngChunk& chunk)
{
    appendBigEndian(png, static_cast<std::uint32_t>(chunk.data.size()));
    const std::string typed = chunk.type + chunk.data;
    png += typed;
    appendBigEndian(png, static_cast<std::uint32_t>(
                             crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

int channelsOf(std::uint8_t colourType)
{
    switch (colourType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

std::uint64_t rowsBytes(std::uint64_t width, std::uint64_t height, int bitsPerPixel)
{
    if (width == 0 || height == 0)
        return 0;
    return height * (1 + (width * static_cast<std::uint64_t>(bitsPerPixel) + 7) / 8);
}

// The filtered rows of the picture: each row's filter byte and its pixels, pass by pass
// for an interlaced picture.
std::uint64_t pixelStreamBytes(const Png& layout)
{
    const int bits = layout.depth * channelsOf(layout.colourType);
    if (layout.interlace == 0)
        return rowsBytes(layout.width, layout.height, bits);
    struct Pass {
        int x0, y0, dx, dy;
    };
    static constexpr Pass passes[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                      {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t total = 0;
    for (const Pass& p : passes) {
        const std::uint64_t across = layout.width > std::uint32_t(p.x0) ? (layout.width - p.x0 + p.dx - 1) / p.dx : 0;
        const std::uint64_t down = layout.height > std::uint32_t(p.y0) ? (layout.height - p.y0 + p.dy - 1) / p.dy : 0;
        total += rowsBytes(across, down, bits);
    }
    return total;
}

PngChunk compressedChunk(const char* type, const std::string& lead, std::size_t inflated)
{
    return {type, lead + compressedZeros(Wrapper::Zlib, inflated)};
}

} // namespace

std::string png(const Png& layout)
{
    std::string file = "\x89PNG\r\n\x1a\n";
    std::string header;
    appendBigEndian(header, layout.width);
    appendBigEndian(header, layout.height);
    header += static_cast<char>(layout.depth);
    header += static_cast<char>(layout.colourType);
    header += std::string("\0\0", 2); // deflate, adaptive filters
    header += static_cast<char>(layout.interlace);
    appendChunk(file, {"IHDR", header});
    if (layout.colourType == 3)
        appendChunk(file, {"PLTE", std::string(3 * 2, '\0')});
    for (const PngChunk& chunk : layout.beforePixels)
        appendChunk(file, chunk);
    const std::string pixels = compressedZeros(Wrapper::Zlib, pixelStreamBytes(layout) + layout.extraPixelBytes);
    const std::size_t pieces = std::max<std::size_t>(1, layout.pixelChunks);
    const std::size_t piece = (pixels.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < pixels.size() || at == 0; at += piece) {
        appendChunk(file, {"IDAT", pixels.substr(at, piece)});
        if (piece == 0)
            break;
    }
    for (const PngChunk& chunk : layout.afterPixels)
        appendChunk(file, chunk);
    appendChunk(file, {"IEND", ""});
    return file;
}

std::string png(std::uint32_t width, std::uint32_t height, std::uint8_t depth, std::uint8_t colourType)
{
    Png layout;
    layout.width = width;
    layout.height = height;
    layout.depth = depth;
    layout.colourType = colourType;
    return png(layout);
}

PngChunk compressedPngText(std::size_t inflated)
{
    return compressedChunk("zTXt", std::string("Comment\0\0", 9), inflated);
}

PngChunk pngProfile(std::size_t inflated)
{
    return compressedChunk("iCCP", std::string("icc\0\0", 5), inflated);
}

} // namespace hostile
