#include "helmkit/paths.h"

#include "fs_path.h"
#include "home_folders.h"

#include "helmkit/input_file.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace helmkit {

namespace {

// The user's folder list is a few lines long.
constexpr std::uint64_t kMaxUserDirsBytes = 64u << 10;

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share; empty when unknown.
std::string dataFolder()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        return data;
    const std::string home = detail::homeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::wstring withoutTrailingSeparators(const std::string& dir)
{
    std::string::size_type end = dir.find_last_not_of('/');
    return utf8ToWide(end == std::string::npos ? dir.substr(0, 1) : dir.substr(0, end + 1));
}

// The value of a line NAME="value" of user-dirs.dirs with $HOME expanded and the
// shell's backslash escapes undone; empty when the file has no such line.
std::string userDir(const std::string& name, const std::string& home)
{
    const FileBytes read = readFile((fs::path(detail::configFolder()) / "user-dirs.dirs").string(), kMaxUserDirsBytes);
    std::istringstream in(read.bytes);
    const std::string prefix = name + "=\"";
    for (std::string line; std::getline(in, line);) {
        const std::string::size_type start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, prefix.size(), prefix) != 0)
            continue;
        std::string value;
        for (std::string::size_type i = start + prefix.size(); i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size())
                ++i;
            value.push_back(line[i]);
        }
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        return value.empty() || value.front() != '/' ? std::string() : value;
    }
    return {};
}

} // namespace

std::wstring modulePath()
{
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::wstring() : detail::fromFsPath(exe);
}

std::wstring appDataDir()
{
    const std::string dir = dataFolder();
    return dir.empty() ? std::wstring() : withoutTrailingSeparators(dir);
}

std::wstring documentsDir()
{
    const std::string home = detail::homeFolder();
    if (home.empty())
        return {};
    std::string dir = userDir("XDG_DOCUMENTS_DIR", home);
    if (dir.empty())
        dir = home + "/Documents";
    return withoutTrailingSeparators(dir);
}

std::wstring tempDir()
{
    return withoutTrailingSeparators(fs::temp_directory_path().string());
}

} // namespace helmkit
