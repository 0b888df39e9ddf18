#pragma once

#include "helmkit/strings.h"

#include <filesystem>
#include <string>

// Conversions between the library's wide paths and std::filesystem paths. The
// file system sees UTF-8; the implicit wide conversion of std::filesystem is
// never used.
namespace helmkit::detail {

inline std::filesystem::path toFsPath(const std::wstring& path)
{
    return std::filesystem::path(wideToUtf8(path));
}

inline std::wstring fromFsPath(const std::filesystem::path& path)
{
    return utf8ToWide(path.string());
}

inline bool isSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

} // namespace helmkit::detail
