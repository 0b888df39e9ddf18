#pragma once

#include <algorithm>
#include <filesystem>

// Folders compared as written (no link resolved): for the bookkeeping of the folders
// that unpackings and removals work in.
namespace foldernesting {

// The folder normalised, without a trailing separator.
inline std::filesystem::path comparable(const std::filesystem::path& folder)
{
    std::filesystem::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path())
        normal = normal.parent_path();
    return normal;
}

// True when one of the comparable folders is the other or lies below it.
inline bool nested(const std::filesystem::path& a, const std::filesystem::path& b)
{
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return inA == a.end() || inB == b.end();
}

} // namespace foldernesting
