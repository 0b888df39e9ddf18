#include "main/Automation.h"
#include "main/Milestones.h"
#include "main/QuitSignals.h"
#include "ui/common/SignalMgr.h"
#include "ui/dialogs/MessageBox2.h"
#include "ui/mainwindow/MainWindow.h"
#include "utils/AppUtil2.h"
#include "main/Compatibility.h"
#include "utils/Config.h"
#include "utils/DownloadTypes.h"
#include "utils/Handler.h"
#include "utils/OvApplication.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/StartupChecks.h"
#include "utils/web/apifox/Game.h"

#include <helmkit/Minidmp.h>
#include <helmkit/instance.h>

#include <QApplication>
#include <QFont>
#include <QProcess>
#include <QTimer>

#include <malloc.h>

#include <csignal>
#include <iostream>
#include <memory>

namespace {

// Test hook: ORVANE_TEST_EXIT_CODE=<n> ends the event loop with code n as soon as it
// runs, so that the tests can drive a normal end and a restart (773) of the real
// program. The variable is removed at once, so a restarted copy runs normally.
void applyTestExitCode()
{
    bool isNumber = false;
    const int code = qEnvironmentVariableIntValue("ORVANE_TEST_EXIT_CODE", &isNumber);
    qunsetenv("ORVANE_TEST_EXIT_CODE");
    if (isNumber)
        QTimer::singleShot(0, [code] { QCoreApplication::exit(code); });
}

// A start-up failure the program cannot go on from, shown in the theme and language
// of the settings.
void showFatal(const QString& text)
{
    MessageBox2::exec(nullptr, trOV("奥凡模拟器"), text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

// Why the program does not start, told before it touches the data folder: on the
// standard error stream for a terminal, and in a box where there is a screen to show
// one on (none on the offscreen platform, where a box would wait for nobody).
void showNotStarted(const QString& text)
{
    std::cerr << text.toStdString() << std::endl;
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        showFatal(text);
}

void showNotice(const QString& text)
{
    MessageBox2::warning(nullptr, trOV("奥凡模拟器"), text);
}

// A request to end from outside the program (a logout, Ctrl+C, its terminal gone)
// keeps what a close of the main window keeps, then ends the event loop with 0 as the
// tray menu's quit does; the release after the loop stops and keeps the downloads.
void quitOnRequest()
{
    if (auto* window = qobject_cast<MainWindow*>(OvUtil::mainWindow)) {
        window->keepWindowSettings();
    } else {
        std::lock_guard lock(OvUtil::config->mutex);
        OvUtil::config->save();
    }
    QCoreApplication::exit(0);
}

} // namespace

int main(int argc, char** argv)
{
    // A file that reaches the size limit the program was started with (ulimit -f)
    // fails its write with EFBIG, which the program reports in words, rather than
    // ending the process on the spot. The programs it starts get the default back.
    std::signal(SIGXFSZ, SIG_IGN);

    // Every thread would get a malloc arena of its own (up to eight per core); the
    // picture and web jobs start dozens of short-lived threads, whose arenas stay
    // with the process. Two arenas keep the idle footprint small, and the program
    // allocates too little on its threads for them to contend.
    mallopt(M_ARENA_MAX, 2);

    helmkit::InstanceCheck instanceCheck;
    const helmkit::RunningCopy running = helmkit::isAlreadyRunning(L"Orvane", &instanceCheck);
    if (running == helmkit::RunningCopy::InThisSession) {
        helmkit::activateRunningInstance(L"Orvane");
        return 0;
    }

    OvApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);

    OvUtil::initPathAndLog();
    if (instanceCheck.sessionLock) {
        SPDLOG_WARN("no lock of the session ({}): the data folder's lock alone keeps a second copy off the library",
                    instanceCheck.sessionLock->text());
    }
    if (running == helmkit::RunningCopy::InAnotherSession || instanceCheck.dataLock) {
        // Before anything touches the data folder another copy may be using.
        if (OvUtil::applyTheme())
            OvUtil::loadTranslator(OvUtil::config->NextLang);
        automation::listenIfRequested();
        if (running == helmkit::RunningCopy::InAnotherSession)
            StartupChecks::runningInAnotherSession(OvUtil::dataDir, showNotStarted);
        else
            StartupChecks::instanceLockFailed(*instanceCheck.dataLock, showNotStarted);
        return 1;
    }
    // Looks for the previous version while the program starts; what it finds is taken
    // over once the event loop runs.
    PreviousVersionMigration migration(MigrationTarget{
        *OvUtil::config,
        OvUtil::dataDir + L"/orvane.db",
        [](const QString& text) { AppUtil2::error(text); },
    });
    helmkit::minidumpPath = OvUtil::dumpPath;
    helmkit::installCrashHandler();
    auto quitSignals = std::make_unique<QuitSignals>(&quitOnRequest);
    OvUtil::initEnv();
    if (!OvUtil::applyTheme())
        return 1;
    OvUtil::loadTranslator(OvUtil::config->NextLang);
    qRegisterMetaType<DownloadInfo>();
    qRegisterMetaType<apifox::Game>();
    // Before the first message the start may show, so that tests can answer it.
    automation::listenIfRequested();
    if (!StartupChecks::openLibrary(OvUtil::dataDir + L"/orvane.db", showNotice, showFatal))
        return 1;
    OvUtil::followServiceAddresses();
    Handler::init();
    OvUtil::initPixmill();

    MainWindow window;
    QObject::connect(&migration, &PreviousVersionMigration::gamesAdded, OvUtil::signalMgr, &SignalMgr::libraryChanged);
    int rc = 0;
    // A request to end that came while the window was being built (its constructor
    // may run the settings dialog) ends the program before the window shows.
    if (!quitSignals->received()) {
        milestones::reportFirstPaint(&window, "shown");
        window.show();
        applyTestExitCode();
        rc = app.exec();
    }
    // Nothing reads the signals from here on: they end the program at once again.
    quitSignals.reset();

    window.endStartupChain();
    OvUtil::release();
    SPDLOG_INFO("over");
    if (rc == OvUtil::kRestartCode) {
        window.closeInstanceSocket();
        automation::stopListening();
        helmkit::releaseInstanceMutex();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        rc = 0;
    }
    return rc;
}
