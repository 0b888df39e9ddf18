#include "helmkit/registry.h"

#include "helmkit/machine.h"
#include "helmkit/process.h"
#include "helmkit/strings.h"
#include "registry_hive.h"
#include "wine.h"

#include <re2/re2.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace helmkit {

namespace {

constexpr const wchar_t* kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
constexpr const wchar_t* kUninstall32On64 = L"Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The longest display name the lookup reads, its NUL included.
constexpr std::size_t kDisplayNameBuffer = 255;
// The longest value regReadString reads: 255 UTF-16 units.
constexpr std::size_t kValueBuffer = 510;
// The longest pattern findUninstallEntry takes; the service's patterns are a few
// words long.
constexpr std::size_t kMaxPatternLength = 1024;

// How long a read waits for Wine's server to write the hive files.
constexpr int kSettleLimitMs = 6000;
// How long regedit may take for an import or an export.
constexpr std::int64_t kRegeditLimitMs = 60000;

// The hive file of the root, brought up to date first.
std::string hiveFile(RegistryRoot root)
{
    const std::string prefix = detail::winePrefix();
    if (prefix.empty())
        return {};
    detail::settleWineRegistry(kSettleLimitMs);
    return prefix + (root == RegistryRoot::LocalMachine ? "/system.reg" : "/user.reg");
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
    const auto hive = detail::RegistryHive::load(hiveFile(RegistryRoot::LocalMachine), {kUninstall, kUninstall32On64});
    const wchar_t* key = hive && hive->isWin64() && view == RegistryView::Bits32 ? kUninstall32On64 : kUninstall;
    if (!hive || !hive->hasKey(key)) {
        printError("Failed to open registry key.");
        return false;
    }
    for (const auto& entry : hive->subkeys(key)) {
        const auto* value = hive->value(std::wstring(key) + L'\\' + entry, L"DisplayName");
        if (!value)
            continue;
        const std::string name = wideToUtf8(detail::registryText(value->data));
        if (name.size() < kDisplayNameBuffer && RE2::FullMatch(name, *regex))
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
    const auto hive = detail::RegistryHive::load(hiveFile(root), {subKey});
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
