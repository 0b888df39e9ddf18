// A stand-in for an emulator program, built as a native program and as a Windows
// program that runs under Wine. It shows no window: it records how it was started
// (arguments, which of them name a file it can open, working folder and the
// configuration files installed beside it) into "standin-run.json" next to itself
// and exits. Texts in the record are UTF-8 on both systems.
//
// Environment switches, for tests that need more than a record:
//   ORVANE_STANDIN_EDIT       a configuration file (relative to this program's folder, or
//                             absolute) to which a line is appended, so that the copy of
//                             the configuration back into the user's store can be checked;
//   ORVANE_STANDIN_SLEEP_MS   stay running this long before exiting;
//   ORVANE_STANDIN_IGNORE_TERM (native only) when "1", ignore SIGTERM, as a program does
//                             that keeps running when asked to end;
//   ORVANE_STANDIN_EXIT_CODE  the exit code (0 when absent);
//   ORVANE_STANDIN_DIALOG     (Windows only) first show a dialog with this title,
//                             as some emulators do at their start, and record under
//                             "dialog" how it went: "cancelled" when Escape closed it,
//                             "timed out" when it closed itself after 20 seconds;
//   ORVANE_STANDIN_DIALOG_DELAY_MS  wait this long before showing that dialog, as a
//                             program does whose start takes long.

#include <nlohmann/json.hpp>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder whose files the emulators of the demo catalogue read their settings from.
constexpr const char* kConfigFolder = "cfg";
constexpr const char* kRecordFile = "standin-run.json";

std::string utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path fromUtf8(const std::string& text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool opensForReading(const std::string& argument)
{
    std::error_code ec;
    const fs::path path = fromUtf8(argument);
    return fs::is_regular_file(path, ec) && std::ifstream(path, std::ios::binary).good();
}

long envNumber(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::strtol(value, nullptr, 10) : 0;
}

#ifdef _WIN32
fs::path programPath()
{
    std::wstring buffer(32768, L'\0');
    buffer.resize(GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size())));
    return fs::path(buffer);
}

long processId()
{
    return static_cast<long>(GetCurrentProcessId());
}

constexpr UINT_PTR kDialogTimer = 1;
constexpr UINT kDialogTimeoutMs = 20000;

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        SetTimer(dialog, kDialogTimer, kDialogTimeoutMs, nullptr);
        return TRUE;
    case WM_TIMER:
        EndDialog(dialog, IDABORT);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// Shows a modal dialog of the system's dialog class with the title and one button;
// how it was closed.
std::string showDialog(const std::wstring& title)
{
    // An in-memory template: DLGTEMPLATE, then the menu, class and title (each a
    // string of UTF-16 units), then the button's DLGITEMTEMPLATE aligned to 4 bytes.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD));
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFOREGROUND;
    header->cdit = 1;
    header->cx = 200;
    header->cy = 60;
    words.push_back(0); // no menu
    words.push_back(0); // the system's dialog class
    for (const wchar_t c : title)
        words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    if (words.size() % 2)
        words.push_back(0);
    const std::size_t item = words.size();
    words.resize(item + sizeof(DLGITEMTEMPLATE) / sizeof(WORD));
    auto* button = reinterpret_cast<DLGITEMTEMPLATE*>(words.data() + item);
    button->style = WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON;
    button->x = 70;
    button->y = 20;
    button->cx = 60;
    button->cy = 14;
    button->id = IDCANCEL;
    for (const WORD w : {WORD(0xFFFF), WORD(0x0080)}) // the button class
        words.push_back(w);
    for (const wchar_t c : std::wstring(L"OK"))
        words.push_back(static_cast<WORD>(c));
    words.push_back(0);
    words.push_back(0); // no creation data
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr),
                                                   reinterpret_cast<DLGTEMPLATE*>(words.data()), nullptr,
                                                   dialogProc, 0);
    if (result == IDCANCEL || result == IDABORT)
        return result == IDCANCEL ? "cancelled" : "timed out";
    return "ended with " + std::to_string(result) + ", error " + std::to_string(GetLastError());
}
#else
fs::path programPath()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
}

long processId()
{
    return static_cast<long>(getpid());
}
#endif

nlohmann::json configFiles(const fs::path& home)
{
    nlohmann::json files = nlohmann::json::object();
    std::error_code ec;
    const fs::path folder = home / kConfigFolder;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec))
            files[utf8(fs::relative(it->path(), home, ec).generic_u8string())] = readWhole(it->path());
    }
    return files;
}

// Appends this run to the record, keeping earlier runs; written through a temporary file
// so that a reader never sees half a record.
void appendRun(const fs::path& home, const nlohmann::json& run)
{
    const fs::path record = home / kRecordFile;
    nlohmann::json runs = nlohmann::json::parse(readWhole(record), nullptr, false);
    if (!runs.is_array())
        runs = nlohmann::json::array();
    runs.push_back(run);
    fs::path temp = record;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << runs.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    std::error_code ec;
    fs::rename(temp, record, ec);
    if (ec)
        std::cerr << "cannot write " << utf8(record) << ": " << ec.message() << '\n';
}

void editConfig(const fs::path& home, int runNumber)
{
    const char* target = std::getenv("ORVANE_STANDIN_EDIT");
    if (!target || !*target)
        return;
    fs::path path = fromUtf8(target);
    if (path.is_relative())
        path = home / path;
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "standin-edited=" << runNumber << '\n';
}

int run(const std::vector<std::string>& arguments)
{
#ifndef _WIN32
    // Before the run is recorded: whoever sees the record may ask it to end.
    if (envNumber("ORVANE_STANDIN_IGNORE_TERM") == 1)
        std::signal(SIGTERM, SIG_IGN);
#endif
    std::error_code ec;
    const fs::path self = programPath();
    const fs::path home = self.empty() ? fs::current_path(ec) : self.parent_path();

    nlohmann::json run;
    run["argv"] = arguments;
    run["readable"] = nlohmann::json::array();
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (opensForReading(arguments[i]))
            run["readable"].push_back(arguments[i]);
    }
    run["cwd"] = utf8(fs::current_path(ec));
    run["pid"] = processId();
    run["configs"] = configFiles(home);
#ifdef _WIN32
    if (const wchar_t* title = _wgetenv(L"ORVANE_STANDIN_DIALOG"); title && *title) {
        std::this_thread::sleep_for(std::chrono::milliseconds(envNumber("ORVANE_STANDIN_DIALOG_DELAY_MS")));
        run["dialog"] = showDialog(title);
    }
#endif

    const nlohmann::json earlier = nlohmann::json::parse(readWhole(home / kRecordFile), nullptr, false);
    const int runNumber = earlier.is_array() ? static_cast<int>(earlier.size()) + 1 : 1;
    appendRun(home, run);
    editConfig(home, runNumber);

    if (const long sleepMs = envNumber("ORVANE_STANDIN_SLEEP_MS"); sleepMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMs));
    return static_cast<int>(envNumber("ORVANE_STANDIN_EXIT_CODE"));
}

} // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.push_back(utf8(fs::path(argv[i])));
    return run(arguments);
}
#else
int main(int argc, char** argv)
{
    return run(std::vector<std::string>(argv, argv + argc));
}
#endif
