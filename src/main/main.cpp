#include "db/DbUtil.h"
#include "main/Automation.h"
#include "main/Milestones.h"
#include "ui/mainwindow/MainWindow.h"
#include "utils/AppUtil2.h"
#include "utils/Compatibility.h"
#include "utils/Config.h"
#include "utils/DownloadTypes.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/apifox/Game.h"

#include <helmkit/Minidmp.h>
#include <helmkit/instance.h>

#include <QApplication>
#include <QFont>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int kRestartCode = 773;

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

void migratePreviousVersion()
{
    compatibility(MigrationTarget{
        *OvUtil::config,
        OvUtil::dataDir + L"/orvane.db",
        [](const QString& text) { AppUtil2::error(text); },
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (helmkit::isAlreadyRunning(L"Orvane")) {
        helmkit::activateRunningInstance(L"Orvane");
        return 0;
    }

    QApplication app(argc, argv);
    QFont font = QApplication::font();
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);

    OvUtil::initPathAndLog();
    migratePreviousVersion();
    helmkit::minidumpPath = OvUtil::dumpPath;
    helmkit::installCrashHandler();
    OvUtil::initEnv();
    if (!OvUtil::applyTheme())
        return 1;
    OvUtil::loadTranslator(OvUtil::config->NextLang);
    qRegisterMetaType<DownloadInfo>();
    qRegisterMetaType<apifox::Game>();
    DbUtil::init(OvUtil::dataDir + L"/orvane.db");
    Handler::init();
    OvUtil::initPixmill();

    MainWindow window;
    milestones::reportFirstPaint(&window, "shown");
    window.show();
    applyTestExitCode();
    automation::listenIfRequested();
    int rc = app.exec();

    OvUtil::release();
    SPDLOG_INFO("over");
    if (rc == kRestartCode) {
        window.closeInstanceSocket();
        helmkit::releaseInstanceMutex();
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        rc = 0;
    }
    return rc;
}
