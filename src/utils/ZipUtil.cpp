#include "utils/ZipUtil.h"

#include <helmkit/files.h>
#include <helmkit/input_file.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include "utils/ArchiveLibrary.h"
#include "utils/UnpackStaging.h"
#include "utils/ZipDirectory.h"
#include "utils/ZipNames.h"

#include <spdlog/spdlog.h>

#include <fcntl.h>
#include <iconv.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockSize = 1 << 20;

// libarchive converts names through the calling thread's locale. Switching the
// thread (not the process) to UTF-8 for the length of one call makes names come
// out and go in as UTF-8 whatever locale the program runs in.
class Utf8ThreadLocale {
public:
    Utf8ThreadLocale()
    {
        static const locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        if (utf8)
            previous_ = uselocale(utf8);
    }
    ~Utf8ThreadLocale()
    {
        if (previous_)
            uselocale(previous_);
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

private:
    locale_t previous_ = nullptr;
};

// libarchive, once the public functions below found it loaded.
const ArchiveLibrary& lib()
{
    return *archiveLibrary();
}

struct ReaderDeleter {
    void operator()(archive* a) const { lib().readFree(a); }
};
struct WriterDeleter {
    void operator()(archive* a) const { lib().writeFree(a); }
};
using Reader = std::unique_ptr<archive, ReaderDeleter>;
using Writer = std::unique_ptr<archive, WriterDeleter>;
struct EntryDeleter {
    void operator()(archive_entry* entry) const { lib().entryFree(entry); }
};
using Entry = std::unique_ptr<archive_entry, EntryDeleter>;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now so that a failing close is seen; false on failure.
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

void logArchiveError(archive* a)
{
    const char* message = lib().errorString(a);
    spdlog::error("{}. code {}", message ? message : "unknown archive error", lib().errorNumber(a));
}

void logSystemError(const std::string& what, int error)
{
    spdlog::error("{}: {}. code {}", what, std::strerror(error), error);
}

std::string utf8(const fs::path& path)
{
    return path.string();
}

fs::path fsPath(const std::wstring& path)
{
    return fs::path(helmkit::wideToUtf8(path));
}

// ---- packing ----

bool writeFileData(archive* a, const fs::path& file)
{
    helmkit::InputFile in(file.string(), std::numeric_limits<std::uint64_t>::max());
    std::vector<char> buffer(kBlockSize);
    for (;;) {
        const auto n = in.read(buffer.data(), buffer.size());
        if (!n) {
            spdlog::error("{}: {}", utf8(file), in.failureText());
            return false;
        }
        if (*n == 0)
            return true;
        if (lib().writeData(a, buffer.data(), *n) != static_cast<ssize_t>(*n)) {
            logArchiveError(a);
            return false;
        }
    }
}

// Adds the file or folder (with everything below it) under the stored name.
bool addPath(archive* a, const fs::path& path, const std::string& storedName)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        logSystemError(utf8(path), errno);
        return false;
    }
    const bool isDir = S_ISDIR(st.st_mode);
    if (!isDir && !S_ISREG(st.st_mode)) {
        logSystemError(utf8(path), EINVAL);
        return false;
    }
    Entry entry(lib().entryNew());
    lib().entryCopyStat(entry.get(), &st);
    lib().entrySetPathname(entry.get(), (isDir ? storedName + "/" : storedName).c_str());
    if (isDir)
        lib().entrySetSize(entry.get(), 0);
    if (lib().writeHeader(a, entry.get()) != ARCHIVE_OK) {
        logArchiveError(a);
        return false;
    }
    if (!isDir)
        return writeFileData(a, path);

    std::error_code error;
    std::vector<fs::path> children;
    for (const auto& child : fs::directory_iterator(path, error))
        children.push_back(child.path());
    if (error) {
        logSystemError(utf8(path), error.value());
        return false;
    }
    std::sort(children.begin(), children.end());
    for (const auto& child : children) {
        if (!addPath(a, child, storedName + "/" + utf8(child.filename())))
            return false;
    }
    return true;
}

// ---- unpacking ----

// The volumes of an archive split into raw pieces: for "name.zip.001" every
// following "name.zip.002", "name.zip.003", ... that exists; otherwise the
// archive alone.
std::vector<std::string> volumesOf(const fs::path& archivePath)
{
    std::vector<std::string> volumes{archivePath.string()};
    const std::string first = archivePath.string();
    if (first.size() < 4 || first.compare(first.size() - 4, 4, ".001") != 0)
        return volumes;
    const std::string stem = first.substr(0, first.size() - 3);
    for (int number = 2; number <= 999; ++number) {
        const std::string next = stem + fmt::format("{:03}", number);
        std::error_code error;
        if (!fs::is_regular_file(next, error))
            break;
        volumes.push_back(next);
    }
    return volumes;
}

// Where an entry goes below the output folder: each part of its name cut to what the
// file system takes (helmkit::fittedName). Nothing when the name could lead anywhere
// else: absolute, a drive letter, a ".." part ('\' counting as a separator), or
// through a link that leaves the folder.
struct Target {
    fs::path path;
    bool cut = false;  // a part of the name was cut
};

std::optional<Target> targetOf(const std::wstring& outDir, const std::string& name)
{
    const std::wstring wideName = helmkit::toNativeSeparators(helmkit::utf8ToWide(name));
    std::wstring fitted;
    bool cut = false;
    const std::vector<std::wstring> components = helmkit::splitW(wideName, L"/");
    for (size_t i = 0; i < components.size(); ++i) {
        const std::wstring part = helmkit::fittedName(components[i]);
        if (components[i] == L".." || part == L"..")
            return std::nullopt;
        cut = cut || part != components[i];
        fitted += (i == 0 ? L"" : L"/") + part;
    }
    const auto target = helmkit::confinedPath(outDir, fitted);
    if (!target)
        return std::nullopt;
    return Target{fsPath(*target), cut};
}

// The text converted from the charset to UTF-8; nothing when it is not valid in
// that charset.
std::optional<std::string> toUtf8(const std::string& text, const char* charset)
{
    const iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string out(text.size() * 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const bool converted = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && inLeft == 0;
    iconv_close(cd);
    if (!converted)
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

// An entry's name as libarchive gives it, as UTF-8. Names flagged as UTF-8 come as
// they are; a name without the flag is UTF-8 as well when it reads as such (Linux
// packers), and otherwise CP936 (Chinese Windows systems).
std::optional<std::string> nameAsUtf8(const char* stored)
{
    if (auto name = toUtf8(stored, "UTF-8"))
        return name;
    return toUtf8(stored, "CP936");
}

// A folder's entry, by the name the directory gives it.
bool isFolderName(const std::string& name)
{
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

bool isLinkOrDevice(archive_entry* entry)
{
    const auto type = lib().entryFiletype(entry);
    return lib().entryHardlink(entry) != nullptr || lib().entrySymlink(entry) != nullptr
        || (type != AE_IFREG && type != AE_IFDIR);
}

// One unpacking under way: where its files go, and its first failure.
class Unpacking {
public:
    Unpacking(const std::wstring& outDir, const ZipUtil::KeepGoing& keepGoing)
        : outDir(outDir), staging(fsPath(outDir)), keepGoing_(keepGoing)
    {
    }

    // Keeps the failure when it is the first; false.
    bool fail(ZipUtil::Failure why, const std::string& entry = {})
    {
        if (failure == ZipUtil::Failure::None) {
            failure = why;
            failedEntry = entry;
        }
        return false;
    }
    // The write failure the staging logged, named by its path below outDir.
    bool failWrite()
    {
        const fs::path below = staging.firstFailedPath().lexically_relative(fsPath(outDir));
        const bool inside = !below.empty() && below != "." && *below.begin() != "..";
        return fail(ZipUtil::Failure::WriteFailed, inside ? utf8(below) : std::string());
    }
    // False, as a stop, when keepGoing says so.
    bool goesOn() { return !keepGoing_ || keepGoing_() || fail(ZipUtil::Failure::Stopped); }

    // Holds the unpacking to the archive's directory: no name of it may hold a NUL byte,
    // and it must list a file. Its entries are then read in the order of their data.
    bool vet(ZipDirectory directory)
    {
        for (const ZipDirectoryEntry& entry : directory.entries) {
            if (entry.nulInName) {
                spdlog::error("archive entry name with a NUL byte: \"{}\"", entry.name.c_str());
                return fail(ZipUtil::Failure::UnreadableName);
            }
        }
        const bool anyFile = std::any_of(directory.entries.begin(), directory.entries.end(),
                                         [](const ZipDirectoryEntry& entry) { return !isFolderName(entry.name); });
        if (!anyFile) {
            spdlog::error("the archive holds no file");
            return fail(ZipUtil::Failure::NoFiles);
        }
        listed_ = std::move(directory.entries);
        return true;
    }

    // The directory's entry for the entry read next, the one whose data comes next;
    // nothing, as a damaged archive, when the directory lists no more.
    const ZipDirectoryEntry* nextListed()
    {
        if (read_ < listed_.size())
            return &listed_[read_++];
        spdlog::error("the archive holds more entries than its directory lists");
        fail(ZipUtil::Failure::UnreadableArchive);
        return nullptr;
    }

    // True once every entry of the directory was read; false, as a damaged archive,
    // when the entries ended before.
    bool readWhole()
    {
        if (read_ == listed_.size())
            return true;
        spdlog::error("the archive's entries end before \"{}\" and {} more its directory lists",
                      listed_[read_].name, listed_.size() - read_ - 1);
        return fail(ZipUtil::Failure::UnreadableArchive);
    }

    // False, as a clash, when the entry's file or folder, or a folder on its way, has
    // the name of one an earlier entry has (sameNameKey), unless both are the same
    // folder spelt the same way. A clash through a cut name is told as such.
    bool claim(const Target& target, bool folder, const std::string& entry)
    {
        const fs::path below = target.path.lexically_relative(fsPath(outDir));
        std::vector<std::string> parts;
        for (const fs::path& part : below) {
            if (!part.empty() && part != ".")
                parts.push_back(part.string());
        }
        std::string key;
        std::string spelt;
        for (size_t i = 0; i < parts.size(); ++i) {
            key += (i == 0 ? "" : "/") + sameNameKey(parts[i]);
            spelt += (i == 0 ? "" : "/") + parts[i];
            const bool file = !folder && i + 1 == parts.size();
            const auto [claimed, isNew] = claims_.try_emplace(key, Claim{file, target.cut, spelt});
            if (isNew || (!file && !claimed->second.file && claimed->second.spelt == spelt))
                continue;
            spdlog::error("archive entry \"{}\" has the name of another entry", entry);
            return fail(target.cut || claimed->second.cut ? ZipUtil::Failure::NameClash : ZipUtil::Failure::SameName,
                        entry);
        }
        return true;
    }

    const std::wstring outDir;
    UnpackStaging staging;
    ZipUtil::Failure failure = ZipUtil::Failure::None;
    std::string failedEntry;

private:
    // What one name below outDir (by its key) stands for.
    struct Claim {
        bool file = false;
        bool cut = false;
        std::string spelt; // the path below outDir as the entry spells it
    };

    const ZipUtil::KeepGoing& keepGoing_;
    std::map<std::string, Claim> claims_;
    // The directory's entries in the order of their data, and how many were read.
    std::vector<ZipDirectoryEntry> listed_;
    size_t read_ = 0;
};

// Writes the entry's data to a new temporary file of the staging for target; it must
// unpack to the size the archive's directory lists. The archive's permission bits
// are kept, without setuid, setgid or sticky, and the owner can always read and write.
bool extractFile(archive* a, archive_entry* entry, const std::string& name, const fs::path& target,
                 std::uint64_t listedSize, Unpacking& unpacking)
{
    if (lib().entryIsEncrypted(entry)) {
        spdlog::error("archive entry \"{}\" is encrypted", name);
        return unpacking.fail(ZipUtil::Failure::EncryptedEntry, name);
    }
    const mode_t mode = (lib().entryPerm(entry) & 0777) | S_IRUSR | S_IWUSR;
    FileDescriptor fd(unpacking.staging.createFileFor(target, mode));
    if (fd.get() < 0)
        return unpacking.failWrite();
    const void* block = nullptr;
    size_t size = 0;
    la_int64_t offset = 0;
    la_int64_t end = 0;
    for (;;) {
        if (!unpacking.goesOn())
            return false;
        const int result = lib().readDataBlock(a, &block, &size, &offset);
        if (result == ARCHIVE_EOF)
            break;
        if (result != ARCHIVE_OK) {
            logArchiveError(a);
            return unpacking.fail(ZipUtil::Failure::DamagedEntry, name);
        }
        const char* data = static_cast<const char*>(block);
        while (size > 0) {
            const ssize_t n = ::pwrite(fd.get(), data, size, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                unpacking.staging.fail(target, n < 0 ? errno : EIO);
                return unpacking.failWrite();
            }
            data += n;
            size -= static_cast<size_t>(n);
            offset += n;
        }
        end = std::max(end, offset);
    }
    if (static_cast<std::uint64_t>(end) != listedSize) {
        spdlog::error("{}: {} bytes unpacked, the archive's directory gives {}", utf8(target), end, listedSize);
        return unpacking.fail(ZipUtil::Failure::DamagedEntry, name);
    }
    if (!fd.close()) {
        unpacking.staging.fail(target, errno);
        return unpacking.failWrite();
    }
    return true;
}

bool extractAll(archive* a, Unpacking& unpacking)
{
    archive_entry* entry = nullptr;
    for (;;) {
        if (!unpacking.goesOn())
            return false;
        const int result = lib().readNextHeader(a, &entry);
        if (result == ARCHIVE_EOF)
            return unpacking.readWhole();
        if (result != ARCHIVE_OK) {
            logArchiveError(a);
            return unpacking.fail(ZipUtil::Failure::UnreadableArchive);
        }
        const char* stored = lib().entryPathname(entry);
        const std::optional<std::string> name = stored ? nameAsUtf8(stored) : std::nullopt;
        if (!name) {
            spdlog::error("unreadable entry name in archive");
            return unpacking.fail(ZipUtil::Failure::UnreadableName);
        }
        const ZipDirectoryEntry* listed = unpacking.nextListed();
        if (!listed)
            return false;
        const auto target = targetOf(unpacking.outDir, *name);
        if (!target || isLinkOrDevice(entry)) {
            spdlog::error("refused archive entry \"{}\"", *name);
            return unpacking.fail(ZipUtil::Failure::UnsafeEntry, *name);
        }
        if (target->cut)
            spdlog::info("archive entry \"{}\" goes to {}, its name cut to fit", *name, utf8(target->path));
        const bool folder = lib().entryFiletype(entry) == AE_IFDIR;
        if (!unpacking.claim(*target, folder, *name))
            return false;
        if (folder) {
            if (!unpacking.staging.makeFolders(target->path))
                return unpacking.failWrite();
        } else if (!extractFile(a, entry, *name, target->path, listed->size, unpacking)) {
            return false;
        }
    }
}

// Reads the archive (with the volumes that follow a first volume) into the staging.
bool readArchive(const std::wstring& archivePath, Unpacking& unpacking)
{
    const std::vector<std::string> volumes = volumesOf(fsPath(archivePath));
    std::vector<const char*> names;
    for (const auto& volume : volumes) {
        // The archive reader would wait on a FIFO and read a device without end.
        if (const helmkit::InputFile in(volume, std::numeric_limits<std::uint64_t>::max()); !in.isOpen()) {
            spdlog::error("{}: {}", volume, in.failureText());
            return unpacking.fail(ZipUtil::Failure::UnreadableArchive);
        }
        names.push_back(volume.c_str());
    }
    names.push_back(nullptr);
    ZipDirectory directory = ZipDirectory::read(volumes);
    if (!directory.ok) {
        spdlog::error("{}: {}", volumes.front(), directory.why);
        return unpacking.fail(ZipUtil::Failure::UnreadableArchive);
    }
    if (!unpacking.vet(std::move(directory)))
        return false;

    Reader reader(lib().readNew());
    // Names without the UTF-8 flag come through as their bytes: nameAsUtf8 reads them.
    const bool opened = lib().readSupportFormatZip(reader.get()) == ARCHIVE_OK
        && lib().readOpenFilenames(reader.get(), names.data(), kBlockSize) == ARCHIVE_OK;
    if (!opened) {
        logArchiveError(reader.get());
        return unpacking.fail(ZipUtil::Failure::UnreadableArchive);
    }
    return extractAll(reader.get(), unpacking);
}

std::vector<std::wstring> widePaths(const std::vector<fs::path>& paths)
{
    std::vector<std::wstring> wide;
    wide.reserve(paths.size());
    for (const auto& path : paths)
        wide.push_back(helmkit::utf8ToWide(path.string()));
    return wide;
}

} // namespace

bool ZipUtil::compress(const std::vector<std::wstring>& files, const std::wstring& archive)
{
    if (!archiveLibrary())
        return false;
    const Utf8ThreadLocale utf8Names;
    Writer writer(lib().writeNew());
    const std::string archivePath = helmkit::wideToUtf8(archive);
    bool ok = lib().writeSetFormatZip(writer.get()) == ARCHIVE_OK
        && lib().writeSetFormatOption(writer.get(), "zip", "hdrcharset", "UTF-8") == ARCHIVE_OK
        && lib().writeOpenFilename(writer.get(), archivePath.c_str()) == ARCHIVE_OK;
    if (!ok)
        logArchiveError(writer.get());
    for (size_t i = 0; ok && i < files.size(); ++i) {
        const fs::path file = fsPath(files[i]).lexically_normal();
        const fs::path name = file.has_filename() ? file.filename() : file.parent_path().filename();
        ok = addPath(writer.get(), file, utf8(name));
    }
    if (ok && lib().writeClose(writer.get()) != ARCHIVE_OK) {
        logArchiveError(writer.get());
        ok = false;
    }
    writer.reset();
    if (!ok)
        helmkit::removePath(archive);
    return ok;
}

ZipUtil::Extraction ZipUtil::extract(const std::wstring& archive, const std::wstring& outDir,
                                     const KeepGoing& keepGoing)
{
    Extraction result;
    if (archive.empty() || outDir.empty()) {
        result.failure = Failure::UnreadableArchive;
        return result;
    }
    if (!archiveLibrary()) {
        result.failure = Failure::NoLibrary;
        return result;
    }
    const Utf8ThreadLocale utf8Names;
    Unpacking unpacking(outDir, keepGoing);
    UnpackStaging& staging = unpacking.staging;
    result.ok = (staging.makeFolders(fsPath(outDir)) || unpacking.failWrite()) && readArchive(archive, unpacking)
        && unpacking.goesOn() && (staging.finish() || unpacking.failWrite());
    if (!result.ok) {
        result.failure = unpacking.failure;
        result.entry = unpacking.failedEntry;
        result.writeError = staging.firstError();
        staging.undo();
        return result;
    }
    result.files = widePaths(staging.finishedFiles());
    result.folders = widePaths(staging.madeFolders());
    result.outDir = outDir;
    return result;
}

void ZipUtil::removeExtracted(const Extraction& done)
{
    std::vector<fs::path> files;
    for (const auto& file : done.files)
        files.push_back(fsPath(file));
    std::vector<fs::path> folders;
    for (const auto& folder : done.folders)
        folders.push_back(fsPath(folder));
    UnpackStaging::remove(fsPath(done.outDir), files, folders);
}

bool ZipUtil::removeLeftovers(const std::wstring& outDir, helmkit::HeldFolder& folder)
{
    return UnpackStaging::removeLeftovers(fsPath(outDir), folder);
}
