#include "utils/UnpackStaging.h"

#include "utils/FolderNesting.h"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <mutex>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemporaryPrefix = ".orvane-unpack-";
// The list of what an unpacking places, beside its temporary files at the top of
// the folder it unpacks into. Records, each field ended by a NUL: "D", a folder it
// made; "F", a temporary file and the file that takes its name. Paths are relative
// to the folder the list lies in.
constexpr const char* kListPrefix = ".orvane-unpack-list-";

// Attempts at a temporary name before giving up: the names are random, so a clash
// means the folder is full of them.
constexpr int kNameAttempts = 100;

std::string randomName(const char* prefix)
{
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    return fmt::format("{}{:012x}", prefix, engine() & 0xFFFFFFFFFFFFull);
}

fs::path temporaryBeside(const fs::path& target)
{
    return target.parent_path() / randomName(kTemporaryPrefix);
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

// Call with the running unpackings' lock held.
bool unpackedIntoNow(const fs::path& root)
{
    const auto& roots = runningUnpackings().roots;
    return std::any_of(roots.begin(), roots.end(),
                       [&root](const fs::path& running) { return foldernesting::nested(running, root); });
}

struct Leftovers {
    std::vector<std::string> files;   // temporary files and the files that took their names
    std::vector<std::string> folders; // folders the unpackings made
    std::vector<std::string> lists;
};

// A list's records may name a file or folder below the list's own folder only: a
// path that is no plain relative one is left out.
void readList(const helmkit::HeldFolder& folder, const std::string& below, const std::string& name,
              Leftovers& leftovers)
{
    constexpr std::size_t kListBytes = 256u << 20;
    const auto text = folder.readSmallFile(name, kListBytes);
    if (!text) {
        spdlog::warn("the unpacking list {}{} cannot be read; what it names stays", below, name);
        return;
    }
    std::vector<std::string> fields;
    for (size_t start = 0; start < text->size();) {
        const size_t end = text->find('\0', start);
        if (end == std::string::npos)
            break;
        fields.push_back(text->substr(start, end - start));
        start = end + 1;
    }
    const auto listed = [&below](const std::string& relative) {
        return helmkit::isPlainRelativePath(relative) ? below + relative : std::string();
    };
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] == "D" && i + 1 < fields.size()) {
            if (const std::string made = listed(fields[++i]); !made.empty())
                leftovers.folders.push_back(made);
        } else if (fields[i] == "F" && i + 2 < fields.size()) {
            for (int part = 0; part < 2; ++part) {
                if (const std::string file = listed(fields[++i]); !file.empty())
                    leftovers.files.push_back(file);
            }
        }
    }
    leftovers.lists.push_back(below + name);
}

// The lists and temporary files in the folder and below it (`below` is its path
// below the top folder, ending in "/" unless empty); never through a link.
void findLeftovers(const helmkit::HeldFolder& folder, const std::string& below, Leftovers& leftovers)
{
    for (const auto& entry : folder.entries()) {
        if (entry.file && entry.name.rfind(kListPrefix, 0) == 0)
            readList(folder, below, entry.name, leftovers);
        else if (entry.file && entry.name.rfind(kTemporaryPrefix, 0) == 0)
            leftovers.files.push_back(below + entry.name);
        else if (entry.folder) {
            if (const auto inner = folder.openBelow(entry.name))
                findLeftovers(*inner, below + entry.name + "/", leftovers);
        }
    }
}

void logKept(const std::string& path, helmkit::EntryRemoval removal)
{
    if (removal == helmkit::EntryRemoval::Refused)
        spdlog::warn("{} is not below the unpacking's folder without a link on the way, or is a folder: kept", path);
    else if (removal == helmkit::EntryRemoval::Failed)
        spdlog::warn("{} cannot be deleted: {}", path, std::strerror(errno));
}

// Deletes what unpackings cut off left below the folder: the files their lists name
// and the temporary files, then the lists (so that a deletion cut off in turn is
// finished later), then the folders the unpackings made that are empty by then,
// the deepest first.
void deleteLeftoversBelow(helmkit::HeldFolder& top)
{
    Leftovers leftovers;
    findLeftovers(top, {}, leftovers);
    for (const auto& file : leftovers.files) {
        const auto removal = top.removeFile(file);
        if (removal == helmkit::EntryRemoval::Deleted)
            spdlog::info("deleted {}, left by an unpacking cut off", file);
        logKept(file, removal);
    }
    for (const auto& list : leftovers.lists)
        top.removeFile(list);
    std::sort(leftovers.folders.begin(), leftovers.folders.end(), [](const std::string& a, const std::string& b) {
        return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
    });
    for (const auto& folder : leftovers.folders)
        top.removeEmptyFolder(folder);
}

} // namespace

UnpackStaging::UnpackStaging(const fs::path& root) : root_(foldernesting::comparable(root))
{
    auto& running = runningUnpackings();
    std::lock_guard lock(running.mutex);
    if (!unpackedIntoNow(root_)) {
        if (auto folder = helmkit::HeldFolder::open(root_.string()))
            deleteLeftoversBelow(*folder);
    }
    running.roots.push_back(root_);
}

UnpackStaging::~UnpackStaging()
{
    if (list_ >= 0)
        ::close(list_);
    auto& running = runningUnpackings();
    std::lock_guard lock(running.mutex);
    running.roots.erase(std::find(running.roots.begin(), running.roots.end(), root_));
}

bool UnpackStaging::removeLeftovers(const fs::path& root, helmkit::HeldFolder& folder)
{
    auto& running = runningUnpackings();
    std::lock_guard lock(running.mutex);
    if (unpackedIntoNow(foldernesting::comparable(root)))
        return false;
    deleteLeftoversBelow(folder);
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
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        const fs::path below = made->lexically_relative(root_);
        if (!below.empty() && *below.begin() != ".." && !note({"D", below.string()}))
            return false;
    }
    return true;
}

bool UnpackStaging::note(std::initializer_list<std::string> fields)
{
    if (list_ < 0) {
        const fs::path list = root_ / randomName(kListPrefix);
        list_ = ::open(list.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (list_ < 0)
            return fail(list, errno);
        listPath_ = list;
    }
    std::string record;
    for (const std::string& field : fields)
        record.append(field).push_back('\0');
    for (size_t done = 0; done < record.size();) {
        const ssize_t n = ::write(list_, record.data() + done, record.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(listPath_, n < 0 ? errno : EIO);
        done += static_cast<size_t>(n);
    }
    return true;
}

void UnpackStaging::dropList()
{
    if (list_ < 0)
        return;
    ::close(list_);
    list_ = -1;
    std::error_code error;
    fs::remove(listPath_, error);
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
            if (note({"F", temporary.lexically_relative(root_).string(), target.lexically_relative(root_).string()}))
                return fd;
            ::close(fd);
            return -1;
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
    dropList();
    return true;
}

void UnpackStaging::undo()
{
    std::vector<fs::path> files = finished_;
    for (const auto& staged : staged_)
        files.push_back(staged.first);
    // The list goes first: it lies in a folder that is to go.
    dropList();
    remove(root_, files, made_);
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

void UnpackStaging::remove(const fs::path& root, const std::vector<fs::path>& files,
                           const std::vector<fs::path>& folders)
{
    const fs::path top = foldernesting::comparable(root);
    auto held = helmkit::HeldFolder::open(top.string());
    const auto relative = [&top](const fs::path& path) {
        const fs::path below = path.lexically_normal().lexically_relative(top);
        return below.empty() || *below.begin() == ".." || below == "." ? std::string() : below.string();
    };
    for (const auto& file : files) {
        if (const std::string below = relative(file); held && !below.empty())
            logKept(file.string(), held->removeFile(below));
    }
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (const std::string below = relative(*folder); held && !below.empty())
            held->removeEmptyFolder(below);
        else if (below.empty())
            ::rmdir(folder->c_str());
    }
}
