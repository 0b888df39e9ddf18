#include "helmkit/registry.h"

#include "helmkit/machine.h"
#include "helmkit/process.h"
#include "helmkit/strings.h"
#include "registry_hive.h"
#include "wine.h"

#include <re2/re2.h>

#include <cerrno>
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

// The size in bytes of the text in the ANSI code page, its NUL left out: a
// character the code page lacks becomes one '?' for each UTF-16 unit, as Windows
// converts it.
std::size_t ansiSize(const std::wstring& text)
{
    const iconv_t cd = iconv_open(kAnsiCodePage, "WCHAR_T");
    std::size_t size = 0;
    for (const wchar_t c : text) {
        std::size_t bytes = c >= 0x10000 ? 2 : 1;
        if (c >= 0x80 && cd != reinterpret_cast<iconv_t>(-1)) {
            wchar_t in[1] = {c};
            char out[8];
            char* inPtr = reinterpret_cast<char*>(in);
            std::size_t inLeft = sizeof in;
            char* outPtr = out;
            std::size_t outLeft = sizeof out;
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1))
                bytes = sizeof out - outLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        size += bytes;
    }
    if (cd != reinterpret_cast<iconv_t>(-1))
        iconv_close(cd);
    return size;
}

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

// The key with everything under it as regedit exports it from the Wine server;
// an empty hive when the key is not there. Empty when regedit fails.
std::optional<detail::RegistryHive> exportedKey(RegistryRoot root, const std::wstring& key)
{
    std::error_code ec;
    std::string folder = (std::filesystem::temp_directory_path(ec) / "helmkit-registry-XXXXXX").string();
    if (ec || !mkdtemp(folder.data()))
        return std::nullopt;
    const std::string file = folder + "/keys.reg";
    std::wstring path = rootName(root);
    if (const auto first = key.find_first_not_of(L'\\'); first != std::wstring::npos)
        path += L'\\' + key.substr(first, key.find_last_not_of(L'\\') - first + 1);
    std::optional<detail::RegistryHive> hive;
    // regedit reports a key it cannot open on its error stream but still ends with
    // 0: then it writes no file.
    if (runRegedit({L"/e", utf8ToWide(detail::windowsPathForWine(file)), path})) {
        hive = std::filesystem::exists(file, ec) ? detail::RegistryHive::loadExport(file, rootName(root), {key})
                                                 : detail::RegistryHive();
    }
    std::filesystem::remove_all(folder, ec);
    return hive;
}

// The key with everything under it as the prefix's Windows programs see it now.
// The hive file is read while no Wine server of the prefix runs. A running one
// may not have written there what its programs changed: the key is then asked of
// it, and the file read only when that fails. Empty without a prefix or when
// nothing can be read.
std::optional<detail::RegistryHive> readKey(RegistryRoot root, const std::wstring& key)
{
    const std::string file = hiveFile(root);
    if (file.empty())
        return std::nullopt;
    if (detail::wineServerRuns()) {
        if (auto hive = exportedKey(root, key))
            return hive;
    }
    return detail::RegistryHive::load(file, {key});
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

} // namespace

bool findUninstallEntry(const std::string& pattern, RegistryView view)
{
    const auto regex = compile(pattern);
    if (!regex)
        return false;
    const wchar_t* key = isWin64Prefix() && view == RegistryView::Bits32 ? kUninstall32On64 : kUninstall;
    const auto hive = readKey(RegistryRoot::LocalMachine, key);
    if (!hive || !hive->hasKey(key)) {
        printError("Failed to open registry key.");
        return false;
    }
    for (const auto& entry : hive->subkeys(key)) {
        const auto* value = hive->value(std::wstring(key) + L'\\' + entry, L"DisplayName");
        if (!value)
            continue;
        const std::wstring name = detail::registryText(value->data);
        if (ansiSize(name) < kDisplayNameBuffer && RE2::FullMatch(wideToUtf8(name), *regex))
            return true;
    }
    return false;
}

bool isSoftwareInstalled(const std::string& pattern)
{
    return findUninstallEntry(pattern, RegistryView::Bits32) ||
           (osBits() == 64 && findUninstallEntry(pattern, RegistryView::Bits64));
}

long regReadString(RegistryRoot root, const std::wstring& subKey, const std::wstring& valueName, std::wstring& out)
{
    const auto hive = readKey(root, subKey);
    if (!hive || !hive->hasKey(subKey)) {
        printError("Failed to open registry key.");
        return kRegistryFileNotFound;
    }
    const auto* value = hive->value(subKey, valueName);
    if (!value || value->data.size() > kValueBuffer) {
        printError("Failed to RegQueryValueEx.");
        return value ? kRegistryMoreData : kRegistryFileNotFound;
    }
    out = detail::registryText(value->data);
    return 0;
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
