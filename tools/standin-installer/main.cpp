// A stand-in for the installer of a system module, a Windows program run under
// Wine. It installs what the file "standin-module.txt" beside it names, one
// "name=value" a line (UTF-8):
//   module=2                    the module id, for the log
//   key=OrvaneStandinModule2    the uninstall entry to write under
//                               HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall
//   display=Some Runtime 1.0    its DisplayName
//   view=32                     the registry view written to: 32 or 64
//   d3dx9=1                     instead of an entry: the empty files d3dx9_24.dll ...
//                               d3dx9_43.dll in the 32-bit system folder
//   child=60000                 leave a copy of itself behind that runs this many
//                               milliseconds more (as installers that start a helper do)
// Every run appends its arguments to "standin-installs.log" beside it. Exits 0
// when everything was written, 1 otherwise.

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr const wchar_t* kUninstall = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
// The argument with which the left-behind copy starts, followed by its milliseconds.
constexpr const wchar_t* kChildSwitch = L"/standin-child";

std::wstring wide(const std::string& utf8)
{
    return fs::path(std::u8string(utf8.begin(), utf8.end())).wstring();
}

fs::path programPath()
{
    std::wstring buffer(32768, L'\0');
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
    return fs::path(buffer);
}

std::map<std::string, std::string> readSettings(const fs::path& file)
{
    std::map<std::string, std::string> settings;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            settings[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return settings;
}

void logRun(const fs::path& folder, const std::string& module, int argc, wchar_t** argv)
{
    std::ofstream log(folder / "standin-installs.log", std::ios::binary | std::ios::app);
    log << std::time(nullptr) << " module=" << module << " args=";
    for (int i = 1; i < argc; ++i) {
        const std::u8string arg = fs::path(argv[i]).u8string();
        log << (i > 1 ? " " : "") << std::string(arg.begin(), arg.end());
    }
    log << '\n';
}

bool writeUninstallEntry(const std::string& key, const std::string& displayName, bool view32)
{
    const std::wstring path = kUninstall + wide(key);
    const std::wstring name = wide(displayName);
    HKEY handle = nullptr;
    const REGSAM access = KEY_WRITE | (view32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, access, nullptr, &handle, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const auto bytes = static_cast<DWORD>((name.size() + 1) * sizeof(wchar_t));
    const bool written = RegSetValueExW(handle, L"DisplayName", 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(name.c_str()), bytes) == ERROR_SUCCESS;
    RegCloseKey(handle);
    return written;
}

// Starts the copy that stays behind and does not wait for it.
bool leaveChild(const std::string& milliseconds)
{
    std::wstring commandLine = L"\"" + programPath().wstring() + L"\" " + kChildSwitch + L" " + wide(milliseconds);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child))
        return false;
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return true;
}

bool writeD3dx9Files()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemWow64DirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    for (int number = 24; number <= 43; ++number) {
        std::ofstream file(fs::path(folder) / (L"d3dx9_" + std::to_wstring(number) + L".dll"), std::ios::binary);
        if (!file)
            return false;
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == kChildSwitch) {
        Sleep(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
        return 0;
    }
    const fs::path folder = programPath().parent_path();
    auto settings = readSettings(folder / "standin-module.txt");
    logRun(folder, settings["module"], argc, argv);
    bool done = settings["d3dx9"] == "1"
                    ? writeD3dx9Files()
                    : writeUninstallEntry(settings["key"], settings["display"], settings["view"] == "32");
    if (!settings["child"].empty())
        done = leaveChild(settings["child"]) && done;
    if (!done)
        std::fprintf(stderr, "stand-in installer: nothing installed\n");
    return done ? 0 : 1;
}
