/*
 * Resolves a configuration item's two sides into absolute paths for one copy. Each side becomes a
 * Place: either a registry key kept as it is, or a relative path confined below a base folder. The
 * store side lies under the control mode's user store in the install folder, and the emulator side
 * comes from targetPlace. A "~" on the side copied from is filled first, its base name then fills
 * the "~" on the other side, and only after that are both sides confined.
 */
#include "emulator/ConfigItem.h"

#include "emulator/ConfigStores.h"

#include <helmkit/files.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <optional>

namespace {

constexpr wchar_t kGameMarker = L'~';
constexpr wchar_t kDocumentsMarker = L'$';

// One side of an item: a registry key (no base), or a path below a base folder
// that it must not leave.
struct Place {
    std::wstring base;
    std::wstring path;

    bool isKey() const { return base.empty(); }
    bool hasMarker() const { return path.find(kGameMarker) != std::wstring::npos; }

    void replaceMarker(const std::wstring& value)
    {
        // Only the first "~" is replaced; any later one stays in the path.
        path.replace(path.find(kGameMarker), 1, value);
    }

    std::optional<std::wstring> resolved() const
    {
        if (isKey())
            return path;
        return helmkit::confinedPath(base, path);
    }
};

bool isRegistryKey(const std::wstring& text)
{
    // Only the first four characters are compared, and case matters: "HKEY_CURRENT_USER\..." is a
    // key, while "hkey..." is treated as a path.
    return text.size() >= 4 && text.compare(0, 4, L"HKEY") == 0;
}

// The emulator's side: a registry key, a path in the Documents folder (after a
// leading "$") or a path in the install folder.
std::optional<Place> targetPlace(const std::wstring& target, const std::wstring& installDir)
{
    if (isRegistryKey(target))
        return Place{{}, target};
    const std::size_t marker = target.find(kDocumentsMarker);
    if (marker == std::wstring::npos)
        return Place{installDir, target};
    const std::wstring documents = helmkit::documentsDir();
    // A "$" anywhere but first, or no Documents folder, makes the item unusable.
    if (marker != 0 || documents.empty())
        return std::nullopt;
    // Slashes right after the "$" are dropped so the rest is relative: "$/My Games/x.ini" becomes
    // "My Games/x.ini" under Documents.
    const std::size_t start = target.find_first_not_of(L"/\\", 1);
    return Place{documents, start == std::wstring::npos ? std::wstring() : target.substr(start)};
}

bool fileExists(const Place& place)
{
    const auto path = place.resolved();
    return path && helmkit::exists(*path);
}

} // namespace

bool ConfigItem::resolvePaths(const std::wstring& romBase, const std::wstring& installDir, bool exportBack,
                              int controlMode)
{
    if (installDir.empty())
        return false;
    Place store{helmkit::joinPath(installDir, configstores::userStore(controlMode)), helmkit::utf8ToWide(source)};
    std::optional<Place> emulatorSide = targetPlace(helmkit::utf8ToWide(target), installDir);
    if (!emulatorSide)
        return false;
    Place& from = exportBack ? *emulatorSide : store;
    Place& to = exportBack ? store : *emulatorSide;

    if (from.hasMarker()) {
        const std::wstring fallback = defaultsource ? helmkit::baseName(helmkit::utf8ToWide(*defaultsource)) : L"";
        if (romBase.empty()) {
            if (!defaultsource)
                return false;
            from.replaceMarker(fallback);
        } else {
            Place candidate = from;
            candidate.replaceMarker(romBase);
            // On export, or when there is no defaultsource, the game's name is always used. On
            // import it is used only when the store already holds a file under it; otherwise the
            // defaultsource base name is used.
            const bool useGame = exportBack || !defaultsource || fileExists(candidate);
            from.replaceMarker(useGame ? romBase : fallback);
        }
        if (!to.hasMarker())
            return false;
        to.replaceMarker(helmkit::baseName(from.path));
    }

    const std::optional<std::wstring> fromPath = from.resolved();
    const std::optional<std::wstring> toPath = to.resolved();
    if (!fromPath || !toPath)
        return false;
    // Source and target keep their meaning in either direction, so on export the resolved
    // destination (the store) goes back into source.
    source = helmkit::wideToUtf8(exportBack ? *toPath : *fromPath);
    target = helmkit::wideToUtf8(exportBack ? *fromPath : *toPath);
    return true;
}
