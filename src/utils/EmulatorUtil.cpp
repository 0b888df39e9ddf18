/*
 * Maps platform numbers to the names of their emulator folders, and tells which platforms' game
 * downloads are archives that must be unpacked.
 */
#include "utils/EmulatorUtil.h"

#include <helmkit/strings.h>

#include <string>
#include <unordered_map>

namespace {

std::unordered_map<int, std::wstring> buildPlatformNames()
{
    std::unordered_map<int, std::wstring> names;
    for (const auto& entry : emuTypes)
        names.emplace(entry.type, helmkit::utf8ToWide(std::string(entry.name)));
    // Emulator folders differ from game folders here.
    names[ALLEMULATOR] = EmulatorUtil::tr("全部机种").toStdWString();
    names[MAMEPlus] = L"MAMEPLUS";
    return names;
}

} // namespace

std::wstring EmulatorUtil::getPlatformName(int type)
{
    // The map is built on the first call only. Platform 0 therefore keeps the translation that was
    // active then, and initialising a static local is thread-safe in C++.
    static const std::unordered_map<int, std::wstring> names = buildPlatformNames();
    const auto it = names.find(type);
    return it != names.end() ? it->second : std::to_wstring(type);
}

bool EmulatorUtil::needUnzip(int type)
{
    switch (type) {
    case PS:
    case PSP:
    case DC:
    case PC:
    case WII:
    case PS2:
        return true;
    default:
        return false;
    }
}
