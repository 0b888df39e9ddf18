// Which names along a path a Windows program under Wine cannot open.

#include "helmkit/process.h"

#include <algorithm>
#include <array>
#include <cwctype>
#include <string_view>
#include <vector>

namespace helmkit {

namespace {

bool hasRefusedCharacter(const std::wstring& name)
{
    return std::any_of(name.begin(), name.end(), [](wchar_t c) {
        return c < 0x20 || std::wstring_view(L"<>\"|?*\\").find(c) != std::wstring_view::npos;
    });
}

// The name names a device: its part before the first dot or colon, blanks after
// it removed, is one of the device names ("NUL.gba", "con: Air Strike.nes", "aux:x").
bool isDeviceName(const std::wstring& name)
{
    std::wstring stem = name.substr(0, name.find_first_of(L".:"));
    stem.erase(stem.find_last_not_of(L' ') + 1);
    for (auto& c : stem)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    static const std::array<std::wstring_view, 6> plain{L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    if (std::find(plain.begin(), plain.end(), stem) != plain.end())
        return true;
    return stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

// Windows drops a dot at the end of any name of a path, and a blank at the end of
// its last name, so a file or folder whose name ends so is never found.
bool cannotOpen(const std::wstring& name, bool last)
{
    return hasRefusedCharacter(name) || name.back() == L'.' || (last && (name.back() == L' ' || isDeviceName(name)));
}

} // namespace

std::optional<std::wstring> nameProgramCannotOpen(const std::wstring& program, const std::wstring& path)
{
    if (!isWindowsProgram(program))
        return std::nullopt;
    std::vector<std::wstring> names;
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t slash = std::min(path.find(L'/', start), path.size());
        std::wstring name = path.substr(start, slash - start);
        if (!name.empty() && name != L"." && name != L"..")
            names.push_back(std::move(name));
        start = slash + 1;
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (cannotOpen(names[i], i + 1 == names.size()))
            return names[i];
    }
    return std::nullopt;
}

} // namespace helmkit
