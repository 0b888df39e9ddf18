/*
 * Builds SVG documents as text. It also builds a gzip-wrapped one that stays small when compressed
 * but inflates to about a requested byte count by repeating filler inside the svg element.
 */
#include "hostile/compressed.h"
#include "hostile/pictures.h"

#include <algorithm>

namespace hostile {

namespace {

constexpr std::size_t kFillerBlock = std::size_t(1) << 20;

} // namespace

std::string svg(const std::string& body, int width, int height)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
        + std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">" + body + "</svg>";
}

std::string svgzInflatingTo(std::size_t inflated, const std::string& filler)
{
    const std::string document = svg("<rect width=\"300\" height=\"400\" fill=\"#246\"/>");
    // Drops the 6-character closing tag so the filler lands inside the element; the tag is
    // appended again after it.
    const std::string start = document.substr(0, document.size() - 6);
    // Blocks of a MiB at most, an eighth of the whole for a small document.
    const std::size_t blockBytes = std::min(kFillerBlock, std::max(filler.size(), inflated / 8));
    std::string block;
    while (block.size() + filler.size() <= blockBytes)
        block += filler;
    // For example, inflated of 8 MiB with one-byte filler makes 1 MiB blocks, and (8 MiB − start)
    // / 1 MiB truncates to 7.
    const std::size_t count = inflated > start.size() ? (inflated - start.size()) / block.size() : 0;
    return compressedRepeats(Wrapper::Gzip, start, block, count, "</svg>");
}

} // namespace hostile
