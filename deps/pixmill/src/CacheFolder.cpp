/*
 * Finds the loader's cache folder under the platform's generic cache location, creates it with
 * owner-only permissions, and empties it when its stamp is more than 43200 seconds old. The stamp
 * is a decimal count of seconds kept in a file inside the folder. It is rewritten with `now` after
 * each emptying, so the next emptying comes at least that long afterwards.
 */
#include "pixmill/CacheFolder.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QStandardPaths>

#include <cwctype>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace pixmill {

namespace {

constexpr std::uint64_t kMaxAgeSeconds = 43200;

// Leading blanks, then decimal digits up to the first other character; 0 without digits.
std::uint64_t parseStamp(const std::wstring& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    std::uint64_t value = 0;
    // Stops at the first non-digit, so "  42abc" gives 42; a text with no digits gives 0, and then
    // any `now` above 43200 makes the folder due.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
    return value;
}

} // namespace

std::wstring cacheFolderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return helmkit::joinPath(base.toStdWString(), L"QtPixmillCaches");
}

bool prepareCacheFolder(const std::wstring& dir)
{
    if (!helmkit::createDirectories(dir))
        return false;
    std::error_code ec;
    // `replace` leaves exactly read, write and execute for the owner and none for others; a
    // failure comes back through `ec`, not as an exception.
    std::filesystem::permissions(std::filesystem::path(helmkit::wideToUtf8(dir)),
                                 std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return !ec;
}

bool emptyWhenDue(const std::wstring& dir, std::uint64_t now)
{
    const std::wstring stampPath = helmkit::joinPath(dir, L"QtPixmill.json");
    const std::uint64_t stamp = parseStamp(helmkit::readTextFile(stampPath));
    // Unsigned on purpose: a stamp in the future wraps round and counts as due.
    if (now - stamp <= kMaxAgeSeconds)
        return false;
    std::cout << "clearCaches" << std::endl;
    helmkit::removeFilesIn(dir);
    // Written only after the removal, so the stamp file itself is not among the files removed.
    helmkit::writeTextFile(std::to_wstring(now), stampPath);
    return true;
}

} // namespace pixmill
