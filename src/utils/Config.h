#pragma once

#include <QStringList>

#include <functional>
#include <mutex>
#include <string>

// Control modes as stored in the setting ControlMode.
enum ControlModeValue : int {
    CONTROL_AUTO = 0,     // resolved at each use: gamepad when one answers, else keyboard
    CONTROL_GAMEPAD = 1,
    CONTROL_KEYBOARD = 2,
};

// The settings record, kept in the INI file orvane.cfg (sections "Set" and "User").
// Members are read and written directly; call save() after a change that must
// survive a restart. Nothing is saved on destruction.
//
// Threads: the GUI thread owns the record, but the start-up chain writes Uid and
// Ticket, a game launch reads ControlMode and RomPath on a pool thread and web
// requests read Lang, Uid and Ticket from any thread. Code that touches members
// while another thread may do the same holds `mutex`:
//     { std::lock_guard lock(config->mutex); config->Ticket = t; config->save(); }
// load(), save(), getControlMode() and localGamePath() take the lock themselves;
// it is recursive, so a caller may hold it across a change and the save().
//
// The file holds the account ticket: it is kept at mode 0600 and no member is ever
// logged.
class Config {
public:
    explicit Config(const std::wstring& file);
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Remembers file and reads every key from it; absent or unreadable values get
    // their defaults, and W, H and ControlMode are repaired. Never writes.
    void load(const std::wstring& file);

    // Writes every key, in a fixed order, to the remembered file; failures leave
    // the file as it was and are not reported.
    void save();

    // The mode to use now: the stored one, or for CONTROL_AUTO gamepad when
    // hasXInputPad() says a pad answers, else keyboard. Not stored back.
    int getControlMode() const;

    // The folder LocalGame under RomPath, where imported games lie.
    std::wstring localGamePath() const;

    std::wstring RomPath;
    int ControlMode = CONTROL_AUTO;
    bool LeftNavFolded = false;
    bool CheckUpdate = false;
    bool ShowKeyMapTips = false;
    bool Startup = false;
    bool IsTray = false;
    bool NoTipModuleDownloadOfPc = false;
    bool Maximized = false;
    std::wstring Uid;
    std::wstring Ticket;
    int W = 0;
    int H = 0;
    bool FirstRun = false;
    std::wstring SkipVersion;
    int LeftNavIndex = 0;
    int Lang = 0;       // 1 Simplified Chinese, 2 English
    int NextLang = 0;   // language for the next start; 0 follows the system
    std::wstring LastInteriorVersion;
    std::wstring LastServiceUrls; // the base addresses the answer cache and the library's addresses were made for
    QStringList SearchHistories;
    int Theme = 1;      // 0 follows the system, 1 light, 2 dark
    std::wstring file;

    mutable std::recursive_mutex mutex;

private:
    template <typename Visitor>
    void visitKeys(Visitor&& visit);
};

// Whether any of the gamepads 0 to 3 answers. Asks the probe installed with
// setGamepadProbe; false while none is installed. Safe on any thread.
bool hasXInputPad();

// Installs the function hasXInputPad asks (an empty function removes it).
void setGamepadProbe(std::function<bool()> probe);
