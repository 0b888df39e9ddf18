#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

#include <cstdint>
#include <mutex>
#include <string>

class Config;
class DownloadMgr;
class OvTasks;
class QThreadPool;
class QWidget;
class SignalMgr;

namespace helmkit {
class Process;
}

// The application-wide paths and objects, the start-up steps that make them and
// the release that frees them, plus small formatting helpers used by the pages.
//
// Threads: everything here runs on the GUI thread. The paths and pointers are
// written only before the main window exists and after the event loop ended, so
// other threads may read them in between. gameProcess is the exception: the launch
// job publishes and withdraws it on a pool thread; every access holds
// gameProcessMutex.
class OvUtil {
public:
    // Sets the paths below, reads the settings, opens the log, makes the data, tmp
    // and cache folders and settles RomPath.
    // Defined in src/utils/OvUtil.cpp.
    static void initPathAndLog();

    // Empties tmp (and cache on a new build identifier or other base addresses of the
    // service), makes the thread pool and the application-wide objects, and logs the
    // system information.
    // Defined in src/main/OvUtilStartup.cpp.
    static void initEnv();

    // Once the library is open: when the service's base addresses are not those the
    // setting LastServiceUrls records, brings the library's addresses made for the
    // recorded ones over to the configured ones (moveStoredAddresses), then records
    // the configured ones. A storage error is logged and leaves the setting as it was,
    // so that the next start tries again.
    // Defined in src/main/OvUtilStartup.cpp.
    static void followServiceAddresses();

    // Registers the theme file of the Theme setting (found beside the executable) in
    // place of the other theme's, applies the Fusion style with the theme's palette
    // and style sheet, and keeps the setting as themeInUse. False, with an error
    // logged, when the file cannot be registered.
    // Defined in src/main/OvUtilTheme.cpp.
    static bool applyTheme();

    // Loads the catalogues of the language (1 Chinese, 2 English, 0 the system's) and
    // sets the setting Lang; false when the main catalogue cannot be loaded.
    // Defined in src/main/OvUtilTheme.cpp.
    static bool loadTranslator(int lang);

    // Sets up the image loader's cache and logs its download failures.
    // Defined in src/main/OvUtilStartup.cpp.
    static void initPixmill();

    // Frees the application-wide objects in a safe order and ends a game still running.
    // Defined in src/main/OvUtilStartup.cpp.
    static void release();

    // The exit code with which the event loop asks main() to start a new copy of the
    // program (a new language or theme, a cleared cache).
    static constexpr int kRestartCode = 773;

    // Ends the game process a launch is waiting for, if any, and clears it: asks it to
    // end and kills it when it has not after a grace of 3 s, waiting for that. Any
    // thread.
    // Defined in src/utils/OvUtil.cpp.
    static void terminateGameProcess();
    // Whether a launch is waiting for a game process. Any thread.
    // Defined in src/utils/OvUtil.cpp.
    static bool gameRunning();

    // Makes one folder per platform under RomPath's LocalGame folder (and RomPath with
    // it). Empty when they are all there; else, at the first folder that cannot be
    // made, why the download folder cannot be used, in words of the window's language:
    // a disk or network place on the way that is not there (a link that leads
    // nowhere), or the system's reason.
    // Defined in src/utils/OvUtilFormat.cpp.
    static QString makeLocalGameDirs();

    // "1.50 KB": two decimals and the largest unit (B up to YB) that keeps the value
    // at or above 1.
    // Defined in src/utils/OvUtilFormat.cpp.
    static std::string formatSize(uint64_t bytes);

    // The time from start to end (unix seconds, end not before start) as hh:mm:ss;
    // hours are not limited.
    // Defined in src/utils/OvUtilFormat.cpp.
    static std::string formatDuration(uint64_t start, uint64_t end);

    // The horizontally centred, top-aligned part of src with target's proportions,
    // not scaled; src itself when the proportions already match or either is empty.
    // Defined in src/utils/OvUtilFormat.cpp.
    static QPixmap cropPixmap(QSize target, const QPixmap& src);

    // Asks the update service for the newest version and offers it in the update
    // dialog; true only when that dialog was accepted. With manual false a version
    // the user chose to skip is passed over silently. GUI thread (waits in a local
    // event loop). A check started while another waits takes its place: the older
    // ends without a word.
    // Defined in src/ui/update/UpdateCheck.cpp.
    static bool needUpdate(bool manual, QWidget* parent);

    // When an earlier run left a crash dump: zips it with the tail of the current
    // log, uploads it and files it as feedback; the dump is deleted only when both
    // succeeded. Runs on the start-up chain's thread.
    // Defined in src/ui/mainwindow/OvUtilCrashUpload.cpp.
    static void uploadCrashFile();

    // Copies the last 262144 bytes of a file into tmpDir under the same file name;
    // the copy's path, or the empty text when either file cannot be opened.
    // Defined in src/utils/OvUtilCrop.cpp.
    static std::wstring cropFile(const std::wstring& path);

    // Fetches a catalogue game's record behind a busy overlay on parent and shows it
    // in the game information dialog; returns when the dialog closed or the failure
    // was reported. A game asked for while another's record is awaited takes its
    // place: the older shows nothing. GUI thread.
    // Defined in src/ui/gameinfo/ShowGameInfo.cpp.
    static void showGameInfo(uint64_t gameId, QWidget* parent);

    // The paths and objects below are defined in src/utils/OvUtil.cpp.
    static std::wstring dataDir;
    static std::wstring tmpDir;
    static std::wstring cacheDir;
    static std::wstring configPath;
    static std::wstring dumpPath;

    static Config* config;
    // The Theme setting as the running program applied it (0 follows the system); the
    // setting may change meanwhile, the look only with the next start.
    static int themeInUse;
    static QThreadPool* threadPool;
    static DownloadMgr* downloadMgr;
    static OvTasks* tasks;
    // Made by the main window, which also sets mainWindow.
    static SignalMgr* signalMgr;
    static QWidget* mainWindow;

    // The game a launch waits for; owned by the launch job.
    static helmkit::Process* gameProcess;
    static std::mutex gameProcessMutex;
};

// A text delivered by the web service (a category, platform or emulator name)
// translated in the context "OV".
// Defined in src/utils/OvUtilFormat.cpp.
QString trOV(const char* text);

// A game's languages ("a|b|c") translated one by one; empty for an empty text.
// Defined in src/utils/OvUtilFormat.cpp.
QString trOVJoined(const std::string& languages);
