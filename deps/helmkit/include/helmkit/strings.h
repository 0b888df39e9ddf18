#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace helmkit {

// UTF-8 text to a wide string. The input is read up to its first NUL byte;
// an invalid sequence becomes U+FFFD.
std::wstring utf8ToWide(const std::string& utf8);

// A wide string to UTF-8 text. A value that is no Unicode scalar (a lone
// surrogate, or beyond U+10FFFF) becomes U+FFFD.
std::string wideToUtf8(const std::wstring& wide);

// UTF-16LE bytes as UTF-8 text, in one pass: an unpaired surrogate becomes U+FFFD,
// an odd last byte is left out.
std::string utf16LeToUtf8(std::string_view bytes);

// The first bytes of the UTF-8 text, at most maxBytes, ending where a character
// begins (never inside a sequence).
std::string_view leadingUtf8(std::string_view utf8, std::size_t maxBytes);

// The byte-string functions below assume no encoding: only ASCII bytes are
// ever changed or treated as blanks.

// The parts in order with the separator between neighbours.
std::string join(const std::vector<std::string>& parts, const std::string& sep);

// Every occurrence of `from` in the text, left to right and never overlapping,
// replaced by `to`; text inserted by a replacement is not searched again.
// An empty `from` returns the text unchanged.
std::string replaceAll(const std::string& text, const std::string& from, const std::string& to);

// The pieces between occurrences of the delimiter, empty pieces kept: the
// result has one more element than there are occurrences. An empty delimiter
// yields the whole text as the single piece.
std::vector<std::string> split(const std::string& text, const std::string& delim);
std::vector<std::wstring> splitW(const std::wstring& text, const std::wstring& delim);

// A-Z to a-z; every other byte stays.
std::string toLower(std::string text);

// a-z to A-Z; every other character stays.
std::wstring toUpperW(std::wstring text);

// Removes blanks, tabs, line feeds and carriage returns at both ends.
std::string trim(std::string text);

} // namespace helmkit
