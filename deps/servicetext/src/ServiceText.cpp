#include "servicetext/ServiceText.h"

#include "cluster_breaks.h"
#include "mark_ranges.h"

#include <algorithm>
#include <cctype>

namespace servicetext {

namespace {

constexpr char kEllipsis[] = "\xE2\x80\xA6";
constexpr char kReplacement[] = "\xEF\xBF\xBD";

// "/path" or "scheme://...", the scheme as RFC 3986 spells one.
bool readsAsAddress(const std::string& text)
{
    if (text.empty())
        return false;
    if (text.front() == '/')
        return true;
    if (!std::isalpha(static_cast<unsigned char>(text.front())))
        return false;
    const auto schemeEnd = std::find_if(text.begin(), text.end(), [](char c) {
        return !std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.';
    });
    return text.compare(static_cast<std::size_t>(schemeEnd - text.begin()), 3, "://") == 0;
}

bool isMark(char32_t code)
{
    const auto* end = detail::kMarkRanges + detail::kMarkRangeCount;
    const auto* range = std::upper_bound(detail::kMarkRanges, end, code,
                                         [](char32_t c, const detail::MarkRange& r) { return c < r.first; });
    return range != detail::kMarkRanges && code <= (range - 1)->last;
}

// The code point whose UTF-8 starts at `at` and its length in bytes; 0 bytes when the
// bytes there are no valid UTF-8 (overlong forms and surrogates included).
struct Decoded {
    char32_t code = 0;
    std::size_t bytes = 0;
};

Decoded decode(const std::string& text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() - at < length)
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return {};
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {};
    return {code, length};
}

} // namespace

std::string bounded(const std::string& text)
{
    // Plain ASCII within the limit has neither marks nor too many characters: each of
    // its clusters is one character, or a CR before an LF.
    if (text.size() <= kServiceTextLimit
        && std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return text;

    std::string out;
    out.reserve(std::min(text.size(), 4 * kServiceTextLimit));
    bool changed = false;
    std::size_t units = 0;          // UTF-16 units in `out`
    detail::ClusterBreaks breaks;
    std::size_t clusterStart = 0;   // where the current cluster starts in `out`
    std::size_t marks = 0;          // marks kept in it
    std::size_t codePoints = 0;     // code points kept in it
    for (std::size_t at = 0; at < text.size();) {
        Decoded next = decode(text, at);
        const bool valid = next.bytes != 0;
        if (!valid)
            next = {0xFFFD, 1};
        const bool starts = breaks.startsCluster(detail::clusterOf(next.code));
        if (starts) {
            clusterStart = out.size();
            marks = 0;
            codePoints = 0;
        }
        const bool mark = isMark(next.code);
        if ((mark && marks == kMarksPerCharacter) || codePoints == kCodePointsPerCharacter) {
            changed = true;
            at += next.bytes;
            continue;
        }
        const std::size_t width = next.code > 0xFFFF ? 2 : 1;
        if (units + width > kServiceTextLimit) {
            if (readsAsAddress(text))
                return {};
            // A code point that does not fit takes the rest of its cluster along.
            out.resize(starts ? out.size() : clusterStart);
            return out + kEllipsis;
        }
        marks += mark ? 1 : 0;
        ++codePoints;
        units += width;
        if (valid) {
            out.append(text, at, next.bytes);
        } else {
            out += kReplacement;
            changed = true;
        }
        at += next.bytes;
    }
    if (!changed)
        return text;
    return readsAsAddress(text) ? std::string() : out;
}

} // namespace servicetext
