#pragma once

#include "helmkit/strings.h"

#include <iostream>
#include <string>

namespace helmkit::detail {

// helmkit reports a failure as one line on a standard stream. Wide texts are written
// as UTF-8 through the narrow streams: a single wide write would switch the C stream
// to wide orientation and silently drop every later narrow write (the logger's too).
inline void reportLine(std::ostream& stream, const std::wstring& text)
{
    stream << wideToUtf8(text) << std::endl;
}

} // namespace helmkit::detail
