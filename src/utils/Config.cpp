#include "utils/Config.h"

#include <helmkit/ini.h>
#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QDir>

#include <filesystem>
#include <utility>

namespace {

const std::wstring kSet = L"Set";
const std::wstring kUser = L"User";
constexpr qsizetype kMaxSearchHistories = 5;

std::mutex probeMutex;
std::function<bool()> gamepadProbe;

std::wstring defaultRomPath()
{
    return helmkit::joinPath(helmkit::utf8ToWide(QDir::homePath().toStdString()), L"Games");
}

QString toQString(const std::wstring& text)
{
    return QString::fromUtf8(helmkit::wideToUtf8(text));
}

std::wstring toWide(const QString& text)
{
    return helmkit::utf8ToWide(text.toStdString());
}

// Reads each key into its member, with the default given.
struct Loader {
    const std::wstring& file;

    void operator()(const std::wstring& section, const wchar_t* key, std::wstring& value,
                    const std::wstring& def) const
    {
        value = helmkit::iniReadString(section, key, def, file);
    }
    void operator()(const std::wstring& section, const wchar_t* key, int& value, int def) const
    {
        value = helmkit::iniReadInt(section, key, def, file);
    }
    void operator()(const std::wstring& section, const wchar_t* key, bool& value, bool def) const
    {
        value = helmkit::iniReadInt(section, key, def ? 1 : 0, file) != 0;
    }
    void operator()(const std::wstring& section, const wchar_t* key, QStringList& value,
                    const QStringList&) const
    {
        // The text is cut to the reader's limit before it is split, so the last
        // entry may come back shortened.
        value = toQString(helmkit::iniReadString(section, key, L"", file))
                    .split(QLatin1Char('|'), Qt::SkipEmptyParts);
        if (value.size() > kMaxSearchHistories)
            value.resize(kMaxSearchHistories);
    }
};

// Collects each member for one write of the file; defaults are not looked at.
struct Saver {
    std::vector<helmkit::IniEntry>& entries;

    void operator()(const std::wstring& section, const wchar_t* key, const std::wstring& value,
                    const std::wstring&) const
    {
        entries.push_back({section, key, value});
    }
    void operator()(const std::wstring& section, const wchar_t* key, int value, int) const
    {
        entries.push_back({section, key, std::to_wstring(value)});
    }
    void operator()(const std::wstring& section, const wchar_t* key, bool value, bool) const
    {
        entries.push_back({section, key, value ? L"1" : L"0"});
    }
    void operator()(const std::wstring& section, const wchar_t* key, const QStringList& value,
                    const QStringList&) const
    {
        entries.push_back({section, key, toWide(value.join(QLatin1Char('|')))});
    }
};

// The file holds the account ticket: an existing file that others could read is
// closed to them before anything is written to it (new files are made 0600). Only a
// settings file: whatever else stands in its place (a folder, a device) is left as
// it is, and no write replaces it.
void restrictToOwner(const std::wstring& file)
{
    const std::filesystem::path path(helmkit::wideToUtf8(file));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return;
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ec);
}

} // namespace

Config::Config(const std::wstring& file)
    : file(file)
{
    load(file);
}

// Every key in the order in which the file is written and read, with its default.
template <typename Visitor>
void Config::visitKeys(Visitor&& visit)
{
    visit(kSet, L"RomPath", RomPath, defaultRomPath());
    visit(kSet, L"ControlMode", ControlMode, int{CONTROL_AUTO});
    visit(kSet, L"CheckUpdate", CheckUpdate, true);
    visit(kSet, L"ShowKeyMapTips", ShowKeyMapTips, true);
    visit(kSet, L"Startup", Startup, false);
    visit(kSet, L"IsTray", IsTray, false);
    visit(kSet, L"NoTipModuleDownloadOfPc", NoTipModuleDownloadOfPc, false);
    visit(kSet, L"LeftNavFolded", LeftNavFolded, false);
    visit(kSet, L"Maximized", Maximized, false);
    visit(kSet, L"W", W, 1440);
    visit(kSet, L"H", H, 900);
    visit(kSet, L"FirstRun", FirstRun, true);
    visit(kSet, L"SkipVersion", SkipVersion, std::wstring());
    visit(kSet, L"LeftNavIndex", LeftNavIndex, 0);
    visit(kSet, L"Lang", Lang, 0);
    // Without NextLang the next start keeps the language last in effect.
    visit(kSet, L"NextLang", NextLang, int{Lang});
    visit(kSet, L"SearchHistories", SearchHistories, QStringList());
    visit(kSet, L"LastInteriorVersion", LastInteriorVersion, std::wstring());
    visit(kSet, L"LastServiceUrls", LastServiceUrls, std::wstring());
    visit(kSet, L"Theme", Theme, 1);
    visit(kUser, L"Uid", Uid, std::wstring());
    visit(kUser, L"Ticket", Ticket, std::wstring());
}

void Config::load(const std::wstring& path)
{
    std::lock_guard lock(mutex);
    file = path;
    visitKeys(Loader{file});
    if (ControlMode > CONTROL_KEYBOARD)
        ControlMode = CONTROL_AUTO;
    if (W <= 200)
        W = 1440;
    if (H <= 100)
        H = 900;
}

void Config::save()
{
    std::lock_guard lock(mutex);
    restrictToOwner(file);
    std::vector<helmkit::IniEntry> entries;
    visitKeys(Saver{entries});
    helmkit::iniWriteStrings(entries, file);
}

int Config::getControlMode() const
{
    int mode;
    {
        std::lock_guard lock(mutex);
        mode = ControlMode;
    }
    if (mode != CONTROL_AUTO)
        return mode;
    return hasXInputPad() ? CONTROL_GAMEPAD : CONTROL_KEYBOARD;
}

std::wstring Config::localGamePath() const
{
    std::lock_guard lock(mutex);
    return helmkit::joinPath(RomPath, L"LocalGame");
}

bool hasXInputPad()
{
    std::function<bool()> probe;
    {
        std::lock_guard lock(probeMutex);
        probe = gamepadProbe;
    }
    return probe && probe();
}

void setGamepadProbe(std::function<bool()> probe)
{
    std::lock_guard lock(probeMutex);
    gamepadProbe = std::move(probe);
}
