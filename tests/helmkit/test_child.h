#pragma once

#include "wide_path.h"

#include <filesystem>
#include <string>

// The helper program helmkit_test_child, built beside the test executable.
inline std::filesystem::path testChildPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "helmkit_test_child";
}

inline std::wstring testChildProgram()
{
    return widePath(testChildPath());
}
