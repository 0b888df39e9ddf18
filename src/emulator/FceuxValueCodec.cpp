// The value codec of the FCEUX configuration file.
#include "FceuxConfig.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kBase64Prefix = "base64:";
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string encodeBase64(const std::uint8_t* bytes, std::size_t size)
{
    std::string text;
    text.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3) {
        const std::size_t count = std::min<std::size_t>(3, size - i);
        std::uint32_t group = bytes[i] << 16;
        if (count > 1)
            group |= bytes[i + 1] << 8;
        if (count > 2)
            group |= bytes[i + 2];
        text += kBase64Alphabet[group >> 18 & 0x3F];
        text += kBase64Alphabet[group >> 12 & 0x3F];
        text += count > 1 ? kBase64Alphabet[group >> 6 & 0x3F] : '=';
        text += count > 2 ? kBase64Alphabet[group & 0x3F] : '=';
    }
    return text;
}

// The six bits of a Base64 character; "=" counts as 0; -1 for any other.
int base64Digit(char c)
{
    if (c == '=')
        return 0;
    const std::size_t at = kBase64Alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Decodes groups of four characters into out, at most width bytes; stops with
// true at the end of the text or once width bytes are stored. Bytes stored
// before a bad or incomplete group stay.
bool decodeBase64(std::string_view text, std::uint8_t* out, int width)
{
    int stored = 0;
    for (std::size_t pos = 0; pos < text.size() && stored < width; pos += 4) {
        if (text.size() - pos < 4)
            return false;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const int digit = base64Digit(text[pos + i]);
            if (digit < 0)
                return false;
            group = group << 6 | static_cast<std::uint32_t>(digit);
        }
        const int count = text[pos + 2] == '=' ? 1 : text[pos + 3] == '=' ? 2 : 3;
        for (int i = 0; i < count && stored < width; ++i)
            out[stored++] = static_cast<std::uint8_t>(group >> (16 - 8 * i));
    }
    return true;
}

// A hexadecimal digit as FCEUX reads it: upper-cased, then from "A" on its code
// minus 55, below that its code minus 48, without further checks.
int hexDigit(char c)
{
    int code = static_cast<unsigned char>(c);
    if (code >= 'a' && code <= 'z')
        code -= 'a' - 'A';
    return code >= 'A' ? code - 55 : code - 48;
}

// Complete digit pairs become bytes in memory order, at most width of them.
void decodeHex(std::string_view digits, std::uint8_t* out, int width)
{
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(width, 0)), digits.size() / 2);
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<std::uint8_t>(hexDigit(digits[2 * k]) << 4 | hexDigit(digits[2 * k + 1]));
}

template <typename T>
T readNumber(const void* value)
{
    T number;
    std::memcpy(&number, value, sizeof number);
    return number;
}

template <typename T>
void writeNumber(void* value, T number)
{
    std::memcpy(value, &number, sizeof number);
}

} // namespace

std::string FceuxConfig::formatValue(const void* value, int width)
{
    switch (width) {
    case 1:
        return std::to_string(readNumber<std::uint8_t>(value));
    case 2:
        return std::to_string(readNumber<std::uint16_t>(value));
    case 4:
        return std::to_string(readNumber<std::int32_t>(value));
    default:
        return std::string(kBase64Prefix)
            + encodeBase64(static_cast<const std::uint8_t*>(value), static_cast<std::size_t>(std::max(width, 0)));
    }
}

bool FceuxConfig::parseValue(const std::string& text, void* value, int width)
{
    auto* bytes = static_cast<std::uint8_t*>(value);
    const std::string_view view = text;
    if (view.starts_with(kBase64Prefix))
        return decodeBase64(view.substr(kBase64Prefix.size()), bytes, width);
    if (view.size() > 2 && view[0] == '0' && (view[1] == 'x' || view[1] == 'X')) {
        decodeHex(view.substr(2), bytes, width);
        return true;
    }
    // Decimal as atoi() reads it: leading white space, a sign, digits up to
    // the first other character; truncated to the width.
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    switch (width) {
    case 1:
        writeNumber(value, static_cast<std::uint8_t>(number));
        return true;
    case 2:
        writeNumber(value, static_cast<std::uint16_t>(number));
        return true;
    case 4:
        writeNumber(value, static_cast<std::uint32_t>(number));
        return true;
    default:
        return false;
    }
}
