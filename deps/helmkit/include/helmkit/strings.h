#pragma once

#include <string>

namespace helmkit {

// UTF-8 text to a wide string. The input is read up to its first NUL byte;
// an invalid sequence becomes U+FFFD.
std::wstring utf8ToWide(const std::string& utf8);

// A wide string to UTF-8 text. A value that is no Unicode scalar (a lone
// surrogate, or beyond U+10FFFF) becomes U+FFFD.
std::string wideToUtf8(const std::wstring& wide);

} // namespace helmkit
