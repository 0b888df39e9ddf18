/*
 * Builds GIF, BMP and ICO/CUR files byte by byte from caller-chosen sizes and fields, with no
 * check that the declared sizes and offsets agree with the data. Every multi-byte field goes
 * through the two little-endian appenders. bmp and iconBitmap share bitmapHeader and rowBytes for
 * the info header and the padded row length. icon packs caller-made pictures, such as the output
 * of iconBitmap, behind a directory whose offsets it computes.
 */
#include "hostile/pictures.h"

#include <algorithm>
#include <cstdlib>

namespace hostile {

namespace {

// Keeps only the low 16 bits, low byte first, so 0x12345 is written as 45 23.
void appendLittleEndian16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xff));
    out.push_back(static_cast<char>((value >> 8) & 0xff));
}

void appendLittleEndian32(std::string& out, std::uint32_t value)
{
    // Writing the low half first gives the little-endian order: 0x01020304 becomes 04 03 02 01.
    appendLittleEndian16(out, value & 0xffff);
    appendLittleEndian16(out, value >> 16);
}

// A BITMAPINFOHEADER (or the 12-byte BITMAPCOREHEADER).
std::string bitmapHeader(std::uint32_t size, std::int32_t width, std::int32_t height, int depth,
                         std::uint32_t compression, std::uint32_t colours)
{
    std::string header;
    appendLittleEndian32(header, size);
    // The 12-byte header has only 16-bit width, height, planes and depth fields. Width and height
    // are cut to their low 16 bits, and compression and colours are dropped.
    if (size == 12) {
        appendLittleEndian16(header, static_cast<std::uint32_t>(width));
        appendLittleEndian16(header, static_cast<std::uint32_t>(height));
        appendLittleEndian16(header, 1);
        appendLittleEndian16(header, static_cast<std::uint32_t>(depth));
        return header;
    }
    // A negative width or height keeps its two's-complement bits through the cast.
    appendLittleEndian32(header, static_cast<std::uint32_t>(width));
    appendLittleEndian32(header, static_cast<std::uint32_t>(height));
    appendLittleEndian16(header, 1);
    appendLittleEndian16(header, static_cast<std::uint32_t>(depth));
    appendLittleEndian32(header, compression);
    appendLittleEndian32(header, 0); // image size
    appendLittleEndian32(header, 2835);
    appendLittleEndian32(header, 2835);
    appendLittleEndian32(header, colours);
    appendLittleEndian32(header, 0);
    // The fields above take 40 bytes. A larger size pads with zeros, and a smaller one cuts fields
    // off the end; for example, size 16 keeps only the size, width and height.
    header.resize(size, '\0');
    return header;
}

std::size_t rowBytes(std::int64_t width, int depth)
{
    // Rows are padded to a multiple of 4 bytes: width 3 at depth 24 gives (72 + 31) / 32 * 4 = 12
    // bytes.
    return static_cast<std::size_t>((width * depth + 31) / 32 * 4);
}

} // namespace

std::string gif(int screenWidth, int screenHeight, int left, int top, int width, int height, int frames)
{
    // Nothing ties the frame rectangle to the screen, so a frame can lie partly or wholly outside
    // it. With zero frames, only the header, the palette and the trailer are written.
    std::string out = "GIF89a";
    appendLittleEndian16(out, static_cast<std::uint32_t>(screenWidth));
    appendLittleEndian16(out, static_cast<std::uint32_t>(screenHeight));
    out += std::string("\x80\0\0", 3);           // a global table of two colours
    out += std::string("\0\0\0\xff\xff\xff", 6); // black, white
    for (int i = 0; i < frames; ++i) {
        out.push_back('\x2c');
        appendLittleEndian16(out, static_cast<std::uint32_t>(left));
        appendLittleEndian16(out, static_cast<std::uint32_t>(top));
        appendLittleEndian16(out, static_cast<std::uint32_t>(width));
        appendLittleEndian16(out, static_cast<std::uint32_t>(height));
        out.push_back('\0');
        out += std::string("\x02\x02\x4c\x01\0", 5); // code size 2; clear, end; no more blocks
    }
    // The trailer byte ends the stream after the last frame.
    out.push_back('\x3b');
    return out;
}

std::string bmp(const Bmp& layout)
{
    std::string palette;
    // Only depths up to 8 get a palette, at four bytes per entry. It holds the declared colours
    // capped at 256, or 2^depth entries when colours is 0; depth 4 with colours 0 gives 64 zero
    // bytes.
    if (layout.depth <= 8)
        palette.assign(4 * (layout.colours ? std::min<std::uint32_t>(layout.colours, 256) : 1u << layout.depth), '\0');
    std::string pixels = layout.pixels;
    // Pixels from the caller always win. Zeros are made only for an empty, uncompressed layout
    // that asks for blank pixels, with |height| rows, because a negative height still means that
    // many rows.
    if (pixels.empty() && layout.blankPixels && layout.compression == 0)
        pixels.assign(rowBytes(layout.width, layout.depth) * static_cast<std::size_t>(std::abs(std::int64_t(layout.height))),
                      '\0');
    const std::string header =
        bitmapHeader(layout.headerSize, layout.width, layout.height, layout.depth, layout.compression, layout.colours);
    std::string out = "BM";
    // The pixel offset counts the 14-byte file header, the info header at its actual size and the
    // palette.
    const auto offset = static_cast<std::uint32_t>(14 + header.size() + palette.size());
    appendLittleEndian32(out, static_cast<std::uint32_t>(offset + pixels.size()));
    appendLittleEndian32(out, 0);
    appendLittleEndian32(out, offset);
    return out + header + palette + pixels;
}

std::string iconBitmap(std::int32_t width, std::int32_t height)
{
    const std::string pixels(rowBytes(width, 32) * static_cast<std::size_t>(height), '\0');
    const std::string mask(rowBytes(width, 1) * static_cast<std::size_t>(height), '\0');
    // The declared height is doubled because the colour rows are followed by the same number of
    // 1-bit mask rows.
    return bitmapHeader(40, width, 2 * height, 32, 0, 0) + pixels + mask;
}

std::string icon(const std::vector<IconEntry>& entries, bool cursor)
{
    std::string out;
    appendLittleEndian16(out, 0);
    appendLittleEndian16(out, cursor ? 2 : 1);
    appendLittleEndian16(out, static_cast<std::uint32_t>(entries.size()));
    // Picture data starts after the 6-byte header and one 16-byte entry per picture. Each picture
    // follows the previous one in entry order, matching the second loop.
    auto offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
    for (const IconEntry& entry : entries) {
        // Only the low byte of each declared size is kept, so 256 becomes 0, and it may differ
        // from the picture's real size.
        out.push_back(static_cast<char>(entry.declaredWidth & 0xff));
        out.push_back(static_cast<char>(entry.declaredHeight & 0xff));
        out.push_back('\0');
        out.push_back('\0');
        appendLittleEndian16(out, 1);
        appendLittleEndian16(out, 32);
        appendLittleEndian32(out, static_cast<std::uint32_t>(entry.picture.size()));
        appendLittleEndian32(out, offset);
        offset += static_cast<std::uint32_t>(entry.picture.size());
    }
    for (const IconEntry& entry : entries)
        out += entry.picture;
    return out;
}

} // namespace hostile
