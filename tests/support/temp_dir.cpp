/*
 * Gives tests a private temporary folder and small file helpers. TempDir makes a uniquely named
 * folder with mkdtemp and removes it whole when destroyed, and write() puts bytes below it. The
 * free functions read a file back, join a folder's files in sorted name order, and form the daily
 * log name from the local date.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace testsupport {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing six X characters in place, so the pattern must be a writable
    // buffer ending in them; the string's data() serves as that buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "orvane-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Owner permissions are added back first so that remove_all can enter folders a test made
    // unreadable. Both calls take the error_code, so the destructor never throws.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(const std::filesystem::path& rel, const std::string& bytes) const
{
    const auto full = path_ / rel;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out << bytes;
    return full;
}

std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string readFilesInOrder(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        files.push_back(entry.path());
    // The order of directory_iterator is unspecified, so the paths are sorted. Names of the form
    // orvane_%Y-%m-%d.log then come oldest first. When the folder cannot be opened, ec is set, the
    // loop sees no entries and the text stays empty.
    std::sort(files.begin(), files.end());
    std::string text;
    for (const auto& file : files)
        text += readFile(file);
    return text;
}

std::string todaysLogName()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char name[32];
    std::strftime(name, sizeof(name), "orvane_%Y-%m-%d.log", &local);
    return name;
}

} // namespace testsupport
