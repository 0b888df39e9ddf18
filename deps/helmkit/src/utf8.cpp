/*
 * Converts between UTF-8, UTF-16LE bytes and wide strings holding one code point per wchar_t, and
 * cuts UTF-8 at a byte limit without splitting a sequence. Malformed input becomes U+FFFD rather
 * than an error.
 */
#include "helmkit/strings.h"

#include <cstdint>

namespace helmkit {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one sequence at text[i], advancing i past it; malformed input yields
// U+FFFD and consumes the maximal invalid prefix (as the Unicode standard recommends).
char32_t decodeOne(const std::string& text, std::size_t& i)
{
    const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byteAt(i++);
    if (lead < 0x80)
        return lead;

    int length = 0;
    char32_t cp = 0;
    // Allowed range of the first continuation byte, narrowed after E0, ED, F0 and F4 so overlong
    // forms, surrogates and values above 0x10FFFF are refused.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) { length = 1; cp = lead & 0x1F; }
    else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 2; cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 3; cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        return kReplacement;
    }

    for (int n = 0; n < length; ++n) {
        // A truncated sequence or a NUL gives U+FFFD and leaves i on that byte, so it is read
        // again next.
        if (i >= text.size() || text[i] == '\0')
            return kReplacement;
        const unsigned char c = byteAt(i);
        if (n == 0 ? (c < lo || c > hi) : !isContinuation(c))
            return kReplacement;
        // E.g. E2 82 AC: cp starts at 0x2, becomes 0x82, then 0x82 << 6 | 0x2C = 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
        ++i;
    }
    return cp;
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Values that UTF-8 cannot encode, surrogates and those above 0x10FFFF, are written as U+FFFD.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::wstring utf8ToWide(const std::string& utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    // Decoding also stops at the first NUL byte.
    while (i < utf8.size() && utf8[i] != '\0')
        out += static_cast<wchar_t>(decodeOne(utf8, i));
    return out;
}

std::string wideToUtf8(const std::wstring& wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide)
        appendUtf8(out, static_cast<char32_t>(static_cast<std::uint32_t>(c)));
    return out;
}

std::string utf16LeToUtf8(std::string_view bytes)
{
    const auto unit = [&bytes](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i])
                                     | static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    std::string text;
    text.reserve(bytes.size() / 2);
    // An odd trailing byte is ignored.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        char32_t code = unit(i);
        // A high surrogate joins the next unit only when that is a low one: D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code < 0xDC00 && i + 3 < bytes.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        appendUtf8(text, code);  // a lone surrogate becomes U+FFFD there
    }
    return text;
}

std::string_view leadingUtf8(std::string_view utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8;
    std::size_t end = maxBytes;
    // Steps back while the byte at the cut is a continuation: "a" E2 82 AC "b" at limit 2 keeps
    // just "a".
    while (end > 0 && isContinuation(static_cast<unsigned char>(utf8[end])))
        --end;
    return utf8.substr(0, end);
}

} // namespace helmkit
