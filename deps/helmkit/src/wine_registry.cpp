#include "helmkit/registry.h"

#include "helmkit/leavable.h"
#include "helmkit/machine.h"
#include "helmkit/process.h"
#include "helmkit/strings.h"
#include "registry_hive.h"
#include "wine.h"

#include <re2/re2.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iconv.h>
#include <memory>
#include <unistd.h>

namespace helmkit {

namespace {

constexpr const wchar_t* kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const wchar_t* kUninstall32On64 = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The longest display name the lookup reads, in bytes of the ANSI code page, its
// NUL included.
constexpr std::size_t kDisplayNameBuffer = 255;
// The ANSI code page of the Windows systems the program is made for (Chinese).
constexpr const char* kAnsiCodePage = "CP936";
// The longest value regReadString reads: 255 UTF-16 units.
constexpr std::size_t kValueBuffer = 510;
// The longest pattern findUninstallEntry takes; the service's patterns are a few
// words long.
constexpr std::size_t kMaxPatternLength = 1024;

// How long regedit may take for an import or an export.
constexpr std::int64_t kRegeditLimitMs = 60000;

const wchar_t* rootName(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER";
}

// The hive file of the root; empty without a prefix.
std::string hiveFile(RegistryRoot root)
{
    const std::string prefix = detail::winePrefix();
    if (prefix.empty())
        return {};
    return prefix + (root == RegistryRoot::LocalMachine ? "/system.reg" : "/user.reg");
}

// A 64-bit prefix says so in its system.reg; before its server first wrote that
// file, its 32-bit system folder tells.
bool isWin64Prefix()
{
    if (const auto win64 = detail::RegistryHive::isWin64File(hiveFile(RegistryRoot::LocalMachine)))
        return *win64;
    std::error_code ec;
    return std::filesystem::is_directory(wideToUtf8(winePrefixPath(L"drive_c/windows/syswow64")), ec);
}

// Measures texts in the ANSI code page: the size in bytes of a text, its NUL left
// out; a character the code page lacks becomes one '?' for each UTF-16 unit, as
// Windows converts it. The converter is opened at the first character beyond ASCII
// and serves every text measured after it.
class AnsiMeasure {
public:
    AnsiMeasure() = default;
    ~AnsiMeasure()
    {
        if (cd_ != kNone)
            iconv_close(cd_);
    }
    AnsiMeasure(const AnsiMeasure&) = delete;
    AnsiMeasure& operator=(const AnsiMeasure&) = delete;

    std::size_t size(const std::wstring& text)
    {
        std::size_t size = 0;
        for (const wchar_t c : text) {
            std::size_t bytes = c >= 0x10000 ? 2 : 1;
            if (c >= 0x80 && converter() != kNone) {
                wchar_t in[1] = {c};
                char out[8];
                char* inPtr = reinterpret_cast<char*>(in);
                std::size_t inLeft = sizeof in;
                char* outPtr = out;
                std::size_t outLeft = sizeof out;
                if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
                    bytes = sizeof out - outLeft;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
            size += bytes;
        }
        return size;
    }

private:
    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

    iconv_t converter()
    {
        if (!opened_) {
            cd_ = iconv_open(kAnsiCodePage, "WCHAR_T");
            opened_ = true;
        }
        return cd_;
    }

    iconv_t cd_ = kNone;
    bool opened_ = false;
};

// Runs regedit under Wine and waits for it; true when it ended with exit code 0.
bool runRegedit(const std::vector<std::wstring>& arguments)
{
    Process regedit;
    if (!regedit.start(L"regedit.exe", arguments))
        return false;
    if (!regedit.waitFor(kRegeditLimitMs)) {
        regedit.terminate();
        regedit.wait();
        return false;
    }
    return regedit.exitCode() == 0;
}

// One line on the standard error stream. Written to the descriptor itself: once
// the wide error stream has been used, the C stream is wide-oriented and narrow
// writes through std::cerr would be dropped.
void printError(const char* text)
{
    const std::string line = std::string(text) + "\n";
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = write(STDERR_FILENO, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// Waits for the started regedit runs, ending those still running at the deadline;
// for each, whether it ended with exit code 0.
std::vector<bool> waitForRegedits(std::vector<Process>& runs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRegeditLimitMs);
    std::vector<bool> succeeded;
    for (auto& run : runs) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()).count();
        if (!run.isStarted()) {
            succeeded.push_back(false);
        } else if (!run.waitFor(std::max<std::int64_t>(left, 0))) {
            run.terminate();
            run.wait();
            succeeded.push_back(false);
        } else {
            succeeded.push_back(run.exitCode() == 0);
        }
    }
    return succeeded;
}

// The keys with everything under them as regedit exports them from the running
// server: one regedit for each key, run side by side, so that the read takes about
// one Wine start. The export files lie in the server's temporary folder, which
// exists and is writable whatever this process's TMPDIR is. An empty hive for a key
// the server lacks; nothing for a key whose export failed.
std::vector<std::optional<detail::RegistryHive>> exportedKeys(const detail::WineServer& server, RegistryRoot root,
                                                              const std::vector<std::wstring>& keys)
{
    std::vector<std::optional<detail::RegistryHive>> hives(keys.size());
    std::string folder = server.tmpDir + "/helmkit-registry-XXXXXX";
    if (!mkdtemp(folder.data()))
        return hives;
    std::vector<Process> runs(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::wstring path = rootName(root);
        const std::wstring& key = keys[i];
        if (const auto first = key.find_first_not_of(L'\\'); first != std::wstring::npos)
            path += L'\\' + key.substr(first, key.find_last_not_of(L'\\') - first + 1);
        const std::string file = folder + "/key" + std::to_string(i) + ".reg";
        runs[i].start(L"regedit.exe", {L"/e", utf8ToWide(detail::windowsPathForWine(file)), path});
    }
    const std::vector<bool> succeeded = waitForRegedits(runs);
    std::error_code ec;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!succeeded[i])
            continue;
        // regedit reports a key it cannot open on its error stream but still ends
        // with 0: then it writes no file.
        const std::string file = folder + "/key" + std::to_string(i) + ".reg";
        hives[i] = std::filesystem::exists(file, ec) ? detail::RegistryHive::loadExport(file, rootName(root), {keys[i]})
                                                     : detail::RegistryHive();
    }
    std::filesystem::remove_all(folder, ec);
    return hives;
}

// Where a read finds the keys: as the prefix's Windows programs see them now, or as
// the Wine server last saved them.
enum class Source { Now, Saved };

// The keys with everything under them, one hive for each, and, when the registry
// file was there but could not be read, which it was and why.
struct KeysRead {
    std::vector<std::optional<detail::RegistryHive>> hives;
    std::string failure;
};

// The hive file is read while no Wine server of the prefix runs, and for the saved
// keys. A running server may not have written there what its programs changed: the
// keys as they are now are then asked of it, and the file read (with a warning) for
// those it could not give. Empty hives without a prefix or when nothing can be read;
// a file that cannot be read is named on standard error.
KeysRead readKeys(RegistryRoot root, const std::vector<std::wstring>& keys, const std::optional<std::wstring>& valueName,
                  Source source = Source::Now)
{
    KeysRead read;
    const std::string file = hiveFile(root);
    if (file.empty()) {
        read.hives.resize(keys.size());
        return read;
    }
    const auto server = source == Source::Now ? detail::runningWineServer() : std::nullopt;
    read.hives = server ? exportedKeys(*server, root, keys) : std::vector<std::optional<detail::RegistryHive>>(keys.size());
    if (std::all_of(read.hives.begin(), read.hives.end(), [](const auto& hive) { return hive.has_value(); }))
        return read;
    if (server)
        printError(("The Wine server could not be asked; read " + file + " instead.").c_str());
    auto fromFile = detail::RegistryHive::loadEach(file, keys, valueName, &read.failure);
    if (!read.failure.empty())
        printError(("Cannot read the registry file " + read.failure + ".").c_str());
    for (std::size_t i = 0; fromFile && i < keys.size(); ++i) {
        if (!read.hives[i])
            read.hives[i] = std::move((*fromFile)[i]);
    }
    return read;
}

// Patterns come from the service, so they run on an engine whose time grows only
// with the length of the text. Null, with a warning, for a pattern it cannot take.
std::unique_ptr<RE2> compile(const std::string& pattern)
{
    if (pattern.size() > kMaxPatternLength) {
        printError("Pattern too long.");
        return nullptr;
    }
    RE2::Options options;
    options.set_log_errors(false);
    auto regex = std::make_unique<RE2>(pattern, options);
    if (!regex->ok()) {
        printError(("Invalid pattern: " + regex->error()).c_str());
        return nullptr;
    }
    return regex;
}

// The uninstall key of the view: a 64-bit prefix keeps the 32-bit view under
// Wow6432Node, a 32-bit prefix has one view only.
std::wstring uninstallKey(RegistryView view)
{
    return isWin64Prefix() && view == RegistryView::Bits32 ? kUninstall32On64 : kUninstall;
}

// The DisplayName values (UTF-8) of the key's entries, in the order of the hive.
// Names of kDisplayNameBuffer bytes or more in the ANSI code page are left out, as
// Windows programs reading them into such a buffer miss them.
std::vector<std::string> displayNames(const detail::RegistryHive& hive, const std::wstring& key)
{
    std::vector<std::string> names;
    AnsiMeasure ansi;
    for (const auto& entry : hive.subkeys(key)) {
        const auto* value = hive.value(key + L'\\' + entry, L"DisplayName");
        if (!value || value->overlong)
            continue;
        const std::wstring name = detail::registryText(value->data);
        if (ansi.size(name) < kDisplayNameBuffer)
            names.push_back(wideToUtf8(name));
    }
    return names;
}

// What a read the program's quit left says of the registry file.
std::string leftAtTheQuit(RegistryRoot root)
{
    return hiveFile(root) + ": not read to its end, the program is ending";
}

// The display names of the view's uninstall entries; none without its key.
std::optional<std::vector<std::string>> uninstallNames(RegistryView view)
{
    const std::wstring key = uninstallKey(view);
    const auto hive = readKeys(RegistryRoot::LocalMachine, {key}, L"DisplayName").hives.front();
    if (!hive || !hive->hasKey(key))
        return std::nullopt;
    return displayNames(*hive, key);
}

} // namespace

bool findUninstallEntry(const std::string& pattern, RegistryView view)
{
    const auto regex = compile(pattern);
    if (!regex)
        return false;
    // The registry's files may lie on a mount that never answers: the quit leaves the
    // read (registry.h).
    const auto names =
        leavable<std::optional<std::vector<std::string>>>([view] { return uninstallNames(view); });
    if (!names || !*names) {
        printError("Failed to open registry key.");
        return false;
    }
    return std::any_of((*names)->begin(), (*names)->end(), [&regex](const std::string& name) {
        return RE2::FullMatch(name, *regex);
    });
}

bool isSoftwareInstalled(const std::string& pattern)
{
    return findUninstallEntry(pattern, RegistryView::Bits32) ||
           (osBits() == 64 && findUninstallEntry(pattern, RegistryView::Bits64));
}

InstalledSoftware InstalledSoftware::read()
{
    if (auto software = leavable<InstalledSoftware>(&InstalledSoftware::readNow))
        return std::move(*software);
    InstalledSoftware left;
    left.readFailure_ = leftAtTheQuit(RegistryRoot::LocalMachine);
    return left;
}

InstalledSoftware InstalledSoftware::readNow()
{
    const std::vector<std::wstring> keys{uninstallKey(RegistryView::Bits32), uninstallKey(RegistryView::Bits64)};
    // A 32-bit prefix has one view: one key, read once.
    const bool oneView = keys[0] == keys[1];
    const KeysRead read =
        readKeys(RegistryRoot::LocalMachine, oneView ? std::vector<std::wstring>{keys[0]} : keys, L"DisplayName");
    const auto& hives = read.hives;
    InstalledSoftware software;
    software.readFailure_ = read.failure;
    if (hives[0])
        software.names32_ = displayNames(*hives[0], keys[0]);
    if (const auto& hive64 = hives[oneView ? 0 : 1])
        software.names64_ = displayNames(*hive64, keys[1]);
    return software;
}

bool InstalledSoftware::contains(const std::string& pattern) const
{
    const auto regex = compile(pattern);
    if (!regex)
        return false;
    const auto matches = [&regex](const std::vector<std::string>& names) {
        return std::any_of(names.begin(), names.end(),
                           [&regex](const std::string& name) { return RE2::FullMatch(name, *regex); });
    };
    return matches(names32_) || (osBits() == 64 && matches(names64_));
}

namespace {

// regReadString's result and, on failure, the line it prints.
struct StringRead {
    long code = 0;
    const char* failure = nullptr;
};

// A value read: the result, the text on success, and which file could not be read and
// why on kRegistryReadFailed.
struct ValueRead {
    StringRead result;
    std::wstring text;
    std::string failure;
};

ValueRead readValueNow(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName, Source source)
{
    KeysRead read = readKeys(root, {subKey}, valueName, source);
    const auto& hive = read.hives.front();
    if (!read.failure.empty())
        return {{kRegistryReadFailed, "Failed to open registry key."}, {}, std::move(read.failure)};
    if (!hive || !hive->hasKey(subKey))
        return {{kRegistryFileNotFound, "Failed to open registry key."}, {}, {}};
    const auto* value = hive->value(subKey, valueName);
    if (!value || value->overlong || value->data.size() > kValueBuffer)
        return {{value ? kRegistryMoreData : kRegistryFileNotFound, "Failed to RegQueryValueEx."}, {}, {}};
    return {{}, detail::registryText(value->data), {}};
}

StringRead readString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName, std::wstring& out,
                      Source source = Source::Now, std::string* failure = nullptr)
{
    // The registry's files may lie on a mount that never answers: the quit leaves the
    // read (registry.h).
    auto read = leavable<ValueRead>(
        [root, subKey, valueName, source] { return readValueNow(root, subKey, valueName, source); });
    if (!read)
        read = ValueRead{{kRegistryReadFailed, "Failed to open registry key."}, {}, leftAtTheQuit(root)};
    if (failure && !read->failure.empty())
        *failure = std::move(read->failure);
    if (read->result.code == 0)
        out = std::move(read->text);
    return read->result;
}

} // namespace

long regReadString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName, std::wstring& out)
{
    const StringRead read = readString(root, subKey, valueName, out);
    if (read.failure)
        printError(read.failure);
    return read.code;
}

long regQueryString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName, std::wstring& out)
{
    return readString(root, subKey, valueName, out).code;
}

long regQuerySavedString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName,
                         std::wstring& out, std::string* failure)
{
    return readString(root, subKey, valueName, out, Source::Saved, failure).code;
}

bool exportRegistry(const std::string& key, const std::string& file)
{
    // Written beside the file and moved over it once complete, so that a failed
    // export leaves the earlier file as it was. regedit reports a key it cannot
    // open on its error stream but still ends with 0: then it writes no file.
    const std::string partial = file + ".partial";
    std::error_code ec;
    std::filesystem::remove(partial, ec);
    if (!runRegedit({L"/e", utf8ToWide(detail::windowsPathForWine(partial)), utf8ToWide(key)}) ||
        !std::filesystem::exists(partial, ec)) {
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::filesystem::rename(partial, file, ec);
    return !ec;
}

bool importRegistry(const std::string& file)
{
    return runRegedit({L"/s", utf8ToWide(detail::windowsPathForWine(file))});
}

} // namespace helmkit
