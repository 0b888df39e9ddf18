#pragma once

#include <helmkit/strings.h>

#include <filesystem>
#include <string>

// The wide form of a test path, as the library's callers hold it.
inline std::wstring widePath(const std::filesystem::path& path)
{
    return helmkit::utf8ToWide(path.string());
}
