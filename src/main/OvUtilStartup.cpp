#include "utils/OvUtil.h"

#include "BuildInfo.h"
#include "db/DbUtil.h"
#include "main/StoredAddresses.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/EmulatorUtil.h"
#include "utils/FileRemoval.h"
#include "utils/GameUtil.h"
#include "utils/OwnFiles.h"
#include "utils/SpdlogUtil.h"
#include "utils/ovtasks.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"

#include <helmkit/files.h>
#include <helmkit/machine.h>
#include <helmkit/process.h>
#include <helmkit/strings.h>

#include <pixmill/DownloadItem.h>
#include <pixmill/ImageLoader.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>
#include <QThreadPool>

#include <nlohmann/json.hpp>

#include <algorithm>

// The start-up and release steps that make and free the application-wide objects.
// They reach every library of the program, so they live in this library, which only
// the program and the tests link; the libraries below get what they need through
// their context structs (OVHttpContext, DownloadHooks, DialogServices).

namespace {

// The answer cache holds the answers of one build from one service: it is emptied when
// the build identifier changed (a new build may read answers otherwise) or the
// service's base addresses are not those recorded (answers carry absolute addresses of
// the service that gave them: downloads, emulator and module archives). The base
// addresses are recorded once the library's addresses have followed them
// (OvUtil::followServiceAddresses): until then every start empties the cache.
void emptyOutdatedCache(Config& config)
{
    const std::wstring build = helmkit::utf8ToWide(INTERIOR_VERSION);
    const std::wstring service = helmkit::utf8ToWide(baseUrlsText());
    if (config.LastInteriorVersion == build && config.LastServiceUrls == service)
        return;
    helmkit::removeFilesIn(OvUtil::cacheDir);
    config.LastInteriorVersion = build;
    config.save();
}

void logSystemInfo(int maxThreadCount)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    const QSize size = screen ? screen->size() : QSize();
    nlohmann::json info;
    info["bit"] = helmkit::osBits();
    info["dpi"] = ratio;
    info["kernelVersion"] = QSysInfo::kernelVersion().toStdString();
    info["macid"] = helmkit::wideToUtf8(AppUtil2::getDeviceId());
    info["maxThreadCount"] = maxThreadCount;
    info["prettyProductName"] = QSysInfo::prettyProductName().toStdString();
    info["size"] = fmt::format("{}*{}", size.width() * ratio, size.height() * ratio);
    info["version"] = fmt::format("{}-{}", APP_VERSION, INTERIOR_VERSION);
    SPDLOG_INFO("system info. {}", info.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// The download manager's view of the game library and the emulators.
DownloadHooks libraryDownloadHooks()
{
    DownloadHooks hooks = DownloadHooks::standard();
    hooks.tmpDir = OvUtil::tmpDir;
    hooks.gameFileName = &GameUtil::getGameFileName;
    hooks.needUnzip = &EmulatorUtil::needUnzip;
    hooks.emulatorDir = &EmulatorUtil::getEmuDir;
    hooks.emulatorInstalled = [](int platform, db::Emulator& row) { return EmulatorUtil::isEmuInstalled(platform, &row); };
    hooks.scanRomFiles = [](db::Game& game) { GameUtil::scanRomFiles(game); };
    hooks.claimGameFolder = &OwnFiles::claimStoredFolder;
    return hooks;
}

} // namespace

void OvUtil::initEnv()
{
    SPDLOG_INFO("init env");
    helmkit::removeFilesIn(tmpDir);
    emptyOutdatedCache(*config);

    QThreadPool* globalPool = QThreadPool::globalInstance();
    globalPool->setMaxThreadCount(std::max(globalPool->maxThreadCount(), 4));
    threadPool = new QThreadPool;
    threadPool->setMaxThreadCount(4);

    downloadMgr = new DownloadMgr(nullptr, libraryDownloadHooks());
    tasks = new OvTasks;
    OwnFiles::setOwnFolders({tmpDir, cacheDir, dataDir + L"/Emulator"});
    FileRemoval::setJournalFolder(dataDir + L"/removals");

    OVHttpContext web;
    web.cacheDir = cacheDir;
    web.config = config;
    web.threadPool = threadPool;
    web.deviceId = &AppUtil2::getDeviceId;
    web.appVersion = APP_VERSION;
    web.interiorVersion = INTERIOR_VERSION;
    OVHttp::setup(std::move(web));

    logSystemInfo(globalPool->maxThreadCount());
}

void OvUtil::followServiceAddresses()
{
    const std::string service = baseUrlsText();
    std::string recorded;
    {
        std::lock_guard lock(config->mutex);
        recorded = helmkit::wideToUtf8(config->LastServiceUrls);
    }
    if (recorded == service)
        return;
    try {
        const StoredAddressMove moved = moveStoredAddresses(baseUrlsFromText(recorded), configuredBaseUrls());
        SPDLOG_INFO("the service's base addresses changed from \"{}\" to \"{}\": {} download pictures, {} game "
                    "covers and {} emulator archives moved, {} emulator archives of an unknown service dropped",
                    recorded, service, moved.downloadPictures, moved.gameCovers, moved.emulatorArchives,
                    moved.emulatorArchivesDropped);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("the library's addresses cannot follow the service's base addresses to \"{}\": {}", service,
                     e.what());
        return;
    }
    std::lock_guard lock(config->mutex);
    config->LastServiceUrls = helmkit::utf8ToWide(service);
    config->save();
}

void OvUtil::initPixmill()
{
    SPDLOG_DEBUG("initPixmill");
    ImageLoader::init();
    ImageLoader::options().onError = [](const DownloadItem& item, const QString& reason) {
        SPDLOG_WARN("pixmill http request error. url: {}, reason: {}", item.url(), reason);
    };
}

void OvUtil::release()
{
    // The downloads stop first, so that an installer or a transfer the quit cuts
    // short is not taken for a failure.
    if (downloadMgr)
        downloadMgr->beginStop();
    // No wait on a child program holds the quit: the registry reads, installers and
    // launches that the pool and the download worker wait for end now, whatever a
    // Wine server they ask does, until everything that waits is gone. Each ends with
    // its process group, and so does what the programs that ended before left
    // running in theirs (an installer's helper).
    const helmkit::ChildWaitsEnded childWaitsEnded;
    // A game still running (the tray's quit skips the window's close) ends first:
    // the pool below waits for its launch job, which waits for the game.
    terminateGameProcess();
    // Pictures still downloading stop while the process is whole.
    ImageLoader::shutdown();
    // Then the pool: its jobs (waiting requests, a game launch) use the rest.
    delete threadPool;
    threadPool = nullptr;
    // A removal cut off here stays in its journal and is finished at the next start.
    FileRemoval::shutdown();
    delete config;
    config = nullptr;
    // Stops the worker, which gives up a running transfer and keeps its partial file.
    delete downloadMgr;
    downloadMgr = nullptr;
    delete tasks;
    tasks = nullptr;
}
