#include "utils/EmulatorUtil.h"

#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>


namespace {

// Stands in for the marker while the template is split, so that the value put in
// its place is never split itself. A private-use character no template holds.
constexpr wchar_t kSlot = L'\uE000';

std::vector<std::wstring> withValueInSlot(const std::wstring& templ, std::size_t marker, const std::wstring& value)
{
    std::wstring slotted = templ;
    slotted[marker] = kSlot;
    std::vector<std::wstring> arguments = helmkit::splitCommandLine(slotted);
    for (auto& argument : arguments) {
        const std::size_t slot = argument.find(kSlot);
        if (slot != std::wstring::npos) {
            argument.replace(slot, 1, value);
            break;
        }
    }
    return arguments;
}

} // namespace

std::vector<std::wstring> EmulatorUtil::getLaunchParam(const db::Emulator& emulator, const std::wstring& romPath)
{
    const std::wstring templ = helmkit::utf8ToWide(emulator.execute_param);
    if (templ.empty())
        return romPath.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{romPath};
    if (const std::size_t tilde = templ.find(L'~'); tilde != std::wstring::npos)
        return withValueInSlot(templ, tilde, helmkit::baseName(romPath));
    if (const std::size_t at = templ.find(L'@'); at != std::wstring::npos)
        return withValueInSlot(templ, at, romPath);
    // The path follows the template directly, without a blank in between.
    return withValueInSlot(templ + L'\0', templ.size(), romPath);
}
