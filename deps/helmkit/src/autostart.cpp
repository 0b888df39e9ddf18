#include "helmkit/registry.h"

#include "helmkit/paths.h"
#include "helmkit/strings.h"
#include "home_folders.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace helmkit {

namespace {

// The entry's path, its folders made (mode 0700) when missing; empty when the
// name is no plain file name or the folders cannot be made.
std::string entryPath(const std::wstring& valueName, bool makeFolders)
{
    const std::string config = detail::configFolder();
    if (!isPlainName(valueName) || config.empty())
        return {};
    const std::string folder = config + "/autostart";
    if (makeFolders) {
        for (const std::string& dir : {config, folder}) {
            if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
                return {};
        }
    }
    return folder + "/" + wideToUtf8(valueName) + ".desktop";
}

// One argument of an Exec line: quoted when it holds a reserved character, with
// '"', '`', '$' and '\' escaped inside the quotes; '%' doubled.
std::string execArgument(const std::string& arg)
{
    const bool quote = arg.empty() || arg.find_first_of(" \t\n\"'\\><~|&;$*?#()`") != std::string::npos;
    std::string out = quote ? "\"" : "";
    for (const char c : arg) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            out += '\\';
        out += c;
        if (c == '%')
            out += '%';
    }
    return quote ? out + "\"" : out;
}

// A string value of a desktop entry: backslash and control characters escaped.
std::string entryValue(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

} // namespace

bool setAutoStart(const std::wstring& valueName, const std::wstring& command)
{
    const std::string path = entryPath(valueName, true);
    if (path.empty() || command.empty())
        return false;
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << "[Desktop Entry]\n"
            << "Type=Application\n"
            << "Name=" << entryValue(wideToUtf8(valueName)) << "\n"
            << "Exec=" << entryValue(execArgument(wideToUtf8(command))) << "\n"
            << "X-GNOME-Autostart-enabled=true\n";
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

bool removeAutoStart(const std::wstring& valueName)
{
    const std::string path = entryPath(valueName, false);
    return !path.empty() && unlink(path.c_str()) == 0;
}

} // namespace helmkit
