#include "utils/UnpackStaging.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryPrefix = ".orvane-unpack-";

// Attempts at a temporary name before giving up: the names are random, so a clash
// means the folder is full of them.
constexpr int kNameAttempts = 100;

fs::path temporaryBeside(const fs::path& target)
{
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    return target.parent_path() / fmt::format("{}{:012x}", kTemporaryPrefix, engine() & 0xFFFFFFFFFFFFull);
}

// The folders being unpacked into now, each as often as an unpacking holds it.
struct RunningUnpackings {
    std::mutex mutex;
    std::vector<fs::path> roots;
};

RunningUnpackings& runningUnpackings()
{
    static RunningUnpackings running;
    return running;
}

fs::path comparable(const fs::path& folder)
{
    fs::path normal = folder.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path())
        normal = normal.parent_path();
    return normal;
}

// True when one of the folders is the other or lies below it.
bool nested(const fs::path& a, const fs::path& b)
{
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return inA == a.end() || inB == b.end();
}

// Call with the running unpackings' lock held.
bool unpackedIntoNow(const fs::path& root)
{
    const auto& roots = runningUnpackings().roots;
    return std::any_of(roots.begin(), roots.end(), [&root](const fs::path& running) { return nested(running, root); });
}

void deleteTemporaryFilesBelow(const fs::path& root)
{
    std::error_code error;
    std::vector<fs::path> stale;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().rfind(kTemporaryPrefix, 0) == 0 && it->is_regular_file(error))
            stale.push_back(it->path());
    }
    for (const auto& file : stale) {
        spdlog::info("deleting {}, left by an unpacking cut off", file.string());
        fs::remove(file, error);
    }
}

} // namespace

UnpackStaging::UnpackStaging(const fs::path& root) : root_(comparable(root))
{
    auto& running = runningUnpackings();
    std::lock_guard lock(running.mutex);
    if (!unpackedIntoNow(root_))
        deleteTemporaryFilesBelow(root_);
    running.roots.push_back(root_);
}

UnpackStaging::~UnpackStaging()
{
    auto& running = runningUnpackings();
    std::lock_guard lock(running.mutex);
    running.roots.erase(std::find(running.roots.begin(), running.roots.end(), root_));
}

bool UnpackStaging::removeLeftovers(const fs::path& root)
{
    const fs::path folder = comparable(root);
    auto& running = runningUnpackings();
    std::lock_guard lock(running.mutex);
    if (unpackedIntoNow(folder))
        return false;
    deleteTemporaryFilesBelow(folder);
    return true;
}

bool UnpackStaging::makeFolders(const fs::path& dir)
{
    fs::path folder = dir.lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path();
    std::error_code error;
    std::vector<fs::path> missing;
    for (fs::path p = folder; !p.empty() && !fs::exists(fs::symlink_status(p, error)); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path())
            break;
    }
    // Noted first: a failure half way leaves folders that undo() takes back.
    made_.insert(made_.end(), missing.rbegin(), missing.rend());
    fs::create_directories(folder, error);
    if (error)
        return fail(folder, error.value());
    if (!fs::is_directory(folder, error))
        return fail(folder, ENOTDIR);
    return true;
}

int UnpackStaging::createFileFor(const fs::path& target, mode_t mode)
{
    if (!makeFolders(target.parent_path()))
        return -1;
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(target, error))) {
        fail(target, EISDIR);
        return -1;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path temporary = temporaryBeside(target);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            staged_.emplace_back(temporary, target);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    fail(target, errno);
    return -1;
}

bool UnpackStaging::finish()
{
    for (const auto& [temporary, target] : staged_) {
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            return fail(target, errno);
        finished_.push_back(target);
    }
    staged_.clear();
    return true;
}

void UnpackStaging::undo()
{
    std::vector<fs::path> files = finished_;
    for (const auto& staged : staged_)
        files.push_back(staged.first);
    remove(files, made_);
    staged_.clear();
    finished_.clear();
    made_.clear();
}

bool UnpackStaging::fail(const fs::path& path, int error)
{
    spdlog::error("{}: {}. code {}", path.string(), std::strerror(error), error);
    if (error_ == 0) {
        error_ = error;
        failedPath_ = path;
    }
    return false;
}

void UnpackStaging::remove(const std::vector<fs::path>& files, const std::vector<fs::path>& folders)
{
    std::error_code error;
    for (const auto& file : files)
        fs::remove(file, error);
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        fs::remove(*folder, error);
}
