#include "utils/OvUtil.h"

#include "BuildInfo.h"
#include "utils/Config.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/files.h>
#include <helmkit/ini.h>
#include <helmkit/paths.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <QtDebug>

std::wstring OvUtil::dataDir;
std::wstring OvUtil::tmpDir;
std::wstring OvUtil::cacheDir;
std::wstring OvUtil::configPath;
std::wstring OvUtil::dumpPath;
Config* OvUtil::config = nullptr;
int OvUtil::themeInUse = 1;
QThreadPool* OvUtil::threadPool = nullptr;
DownloadMgr* OvUtil::downloadMgr = nullptr;
OvTasks* OvUtil::tasks = nullptr;
SignalMgr* OvUtil::signalMgr = nullptr;
QWidget* OvUtil::mainWindow = nullptr;
helmkit::Process* OvUtil::gameProcess = nullptr;
std::mutex OvUtil::gameProcessMutex;

namespace {

void createDataFolders()
{
    for (const std::wstring* dir : {&OvUtil::dataDir, &OvUtil::tmpDir, &OvUtil::cacheDir}) {
        if (!helmkit::createDirectories(*dir)) {
            SPDLOG_ERROR("mkdir fail");
            return;
        }
    }
}

// An empty or relative RomPath (a relative one would follow the working folder)
// becomes the games folder in the data folder. An absolute one that cannot be made
// now, such as a folder on a disk that is not mounted, is kept as the user set it:
// the main window then asks for a usable folder instead of the setting being lost.
void settleRomPath(Config& config)
{
    std::wstring& romPath = config.RomPath;
    if (!romPath.empty() && romPath.front() == L'/') {
        if (!helmkit::createDirectories(romPath) || !helmkit::exists(romPath))
            SPDLOG_WARN("game folder {} is not reachable; the setting is kept", romPath);
        return;
    }
    romPath = OvUtil::dataDir + L"/games";
    helmkit::createDirectories(romPath);
}

} // namespace

void OvUtil::initPathAndLog()
{
    dataDir = helmkit::appDataDir() + L"/Orvane";
    tmpDir = dataDir + L"/tmp";
    cacheDir = dataDir + L"/cache";
    configPath = dataDir + L"/orvane.cfg";
    dumpPath = dataDir + L"/Orvane.dmp";

    config = new Config(configPath);
    logInit(dataDir + L"/logs/orvane.log");
    if (const std::string failure = helmkit::iniReadFailure(configPath); !failure.empty())
        SPDLOG_WARN("the settings file {} cannot be read ({}): the defaults are used, and no change is saved", configPath,
                    failure);
    createDataFolders();
    settleRomPath(*config);

    qInstallMessageHandler(outputMessage);
    qDebug() << "qInstallMessageHandler ok";
    SPDLOG_INFO("interior version: {}, build time: {}", INTERIOR_VERSION, BUILD_TIME);
}

bool OvUtil::gameRunning()
{
    std::lock_guard lock(gameProcessMutex);
    return gameProcess != nullptr;
}

void OvUtil::terminateGameProcess()
{
    std::lock_guard lock(gameProcessMutex);
    if (!gameProcess)
        return;
    gameProcess->terminate();
    gameProcess = nullptr;
}
