#pragma once

#include "wide_path.h"

#include <filesystem>
#include <fstream>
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

// True once the process has ended: it is gone, or a zombie nobody reaped yet (an
// orphan waits for the system's first process to reap it).
inline bool processEnded(int pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}
