/*
 * Helpers for the update flow: dot-split version comparison, a case-insensitive scheme check, and
 * naming and launching of the installer through helmkit. compareVersions rejects a bad offered
 * version before it looks at the local one.
 */
#include "ui/update/UpdateRules.h"

#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <QUrl>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace {

// The three parts of a version as numbers; empty unless there are exactly three.
std::optional<std::vector<uint64_t>> versionParts(const std::string& version)
{
    std::vector<uint64_t> parts;
    size_t start = 0;
    while (true) {
        const size_t dot = version.find('.', start);
        // Each piece runs to the next dot, or to the end for the last one; an empty piece, as in
        // "1..3", is still kept as a part.
        const std::string part = version.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        // A piece that is not entirely decimal digits, or that overflows uint64_t, becomes 0
        // rather than failing; for example, "1.2.x" reads as 1, 2, 0.
        parts.push_back(error == std::errc() && end == part.data() + part.size() ? value : 0);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() != 3)
        return std::nullopt;
    return parts;
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // Only text is lowered, so prefix must already be lower case.
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

VersionCheck compareVersions(const std::string& offered, const std::string& local)
{
    // Identical text returns Same before any parsing, so even a malformed version equal to the
    // local one counts as Same.
    if (offered == local)
        return VersionCheck::Same;
    const auto inet = versionParts(offered);
    if (!inet)
        return VersionCheck::BadOffered;
    const auto own = versionParts(local);
    if (!own)
        return VersionCheck::BadLocal;
    for (size_t i = 0; i < 3; ++i) {
        // Example: offered 1.10.0 against local 1.9.3; part 0 is equal, part 1 has 10 > 9, so the
        // result is Newer.
        if ((*inet)[i] != (*own)[i])
            return (*inet)[i] < (*own)[i] ? VersionCheck::Older : VersionCheck::Newer;
    }
    // Reached when the texts differ but every part is equal in value, as with "1.02.0" against
    // "1.2.0".
    return VersionCheck::Newer;
}

std::string httpsAddress(const std::string& address)
{
    if (startsWithNoCase(address, "https://"))
        return address;
    if (startsWithNoCase(address, "http://"))
        return "https://" + address.substr(7);
    return {};
}

std::wstring installerFileName(const std::string& address)
{
    const QString path = QUrl(QString::fromStdString(address)).path(QUrl::FullyDecoded);
    const std::wstring name = helmkit::fileName(path.toStdWString());
    return helmkit::isPlainName(name) ? name : std::wstring(L"OrvaneSetup.exe");
}

bool startInstaller(const std::wstring& path)
{
    // Windows programs go to startDetached as they are; other files first get owner execute
    // permission added, and failing to add it returns false.
    if (!helmkit::isWindowsProgram(path)) {
        std::error_code error;
        std::filesystem::permissions(helmkit::wideToUtf8(path), std::filesystem::perms::owner_exec,
                                     std::filesystem::perm_options::add, error);
        if (error)
            return false;
    }
    return helmkit::startDetached(path);
}
