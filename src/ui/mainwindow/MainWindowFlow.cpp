// The get, download and launch flow behind every game button.

#include "ui/mainwindow/MainWindow.h"

#include "ui/mainwindow/DiscNames.h"

#include "db/DbUtil.h"
#include "emulator/CatalogueRows.h"
#include "ui/common/ProgressButton.h"
#include "ui/dialogs/InputDialog.h"
#include "ui/dialogs/TipDialog.h"
#include "ui/loading/LoadingWidget2.h"
#include "ui/source/SourceDialog.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/EmuType.h"
#include "utils/EmulatorUtil.h"
#include "utils/GameUtil.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/OwnFiles.h"
#include "utils/SpdlogUtil.h"
#include "utils/moduleutil.h"
#include "utils/web/BaseUrls.h"
#include "utils/web/OvHttp.h"
#include "utils/web/apifox/DownloadUrl.h"

#include <helmkit/paths.h>
#include <helmkit/registry.h>
#include <helmkit/strings.h>

#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <mutex>
#include <optional>

namespace {

// The local loop a launch waits in, as the launch job sees it: null once the GUI
// side stopped waiting (the application quit meanwhile), so the job never touches
// a loop that is gone.
struct LaunchWait {
    std::mutex mutex;
    QEventLoop* loop = nullptr;
};

bool isFinalStatus(int status)
{
    return status == FAILED || status == FINISHED || status == REMOVED;
}

// Whether a download of the platform's emulator is under way (waiting, running or
// paused).
bool emulatorDownloadRuns(int platform)
{
    DownloadMgr* downloads = OvUtil::downloadMgr;
    const auto task = downloads->findTaskByItemId(DownloadMgr::makeItemId(EMULATOR, platform));
    return task && !isFinalStatus(downloads->toDownloadInfo(task).status);
}

// What a launch finds of the platform's emulator and the system modules it needs,
// and of the game's files.
struct Readiness {
    bool ready = false;       // the emulator and every module are installed
    QStringList lostModules;  // missing modules that Wine lost after their install
    // The game names ROM files and none of them is found.
    bool allFilesMissing = false;
};

// The platform's emulator and system modules, and the game's files, as the checks
// find them. The module check reads the registry of the Windows programs, which
// waits for Wine while a Windows program runs, and the files may lie on a slow
// network share, so they run as a job of the pool behind the busy overlay over the
// window while the window stays responsive. Nothing when the wait ended before the
// job did (the application quits).
std::optional<Readiness> emulatorReady(QWidget* window, const db::Game& game)
{
    const int platform = static_cast<int>(game.emu_type);
    const auto overlay = LoadingWidget2::show(window);
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    const auto ready = std::make_shared<std::optional<Readiness>>();
    const auto check = [platform, game, ready, waiting] {
        Readiness result;
        result.allFilesMissing =
            !game.filenames.empty() && GameUtil::missingRomPaths(game).size() == game.filenames.size();
        if (EmulatorUtil::isEmuInstalled(platform)) {
            const std::vector<apifox::Module> missing = ModuleCheck().missingModules(platform);
            result.ready = missing.empty();
            for (const apifox::Module& module : ModuleUtil::lostAfterInstall(missing))
                result.lostModules << QString::fromStdString(module.name);
        }
        Handler::runInMain([ready, waiting, result] {
            *ready = result;
            if (waiting)
                waiting->quit();
        });
    };
    // The job starts from the loop, after what the GUI thread was handed before: a
    // download that ended before the check marked its emulator installed by then.
    QMetaObject::invokeMethod(
        &loop, [check] { OvUtil::threadPool->start(check); }, Qt::QueuedConnection);
    loop.exec();
    return *ready;
}

} // namespace

void MainWindow::onGameButtonClicked(const db::Game& game, ProgressButton* button)
{
    const int taskId = button ? button->taskId() : 0;
    const QString text = button ? button->text() : QString();
    db::Game row = game;
    // The library row holds what the library knows; the catalogue's download file
    // name, which the library does not keep, still names the file to get.
    if (DbUtil::getById<db::Game>(game.id, row))
        row.archiveName = game.archiveName;
    if (taskId == 0 && text == ProgressButton::tr("获取"))
        downloadGame(row, button);
    else if (text == ProgressButton::tr("启动"))
        onLaunchGame(row, button);
}

void MainWindow::downloadGame(const db::Game& game, ProgressButton* button)
{
    SPDLOG_INFO("downloadGame, id {}, name {}", game.id, game.name);
    // The game joins the library at once, but is installed only when its download
    // has finished; a game the library already holds keeps what it knows.
    db::Game row = game;
    db::Game stored;
    row.installed = DbUtil::getById<db::Game>(game.id, stored) && stored.installed;
    // The page that shows the game may have been made before the download folder
    // changed: a catalogue game not installed yet goes to the folder set now.
    if (row.type == 1 && !row.installed) {
        const std::string folder = catalogueGameFolder(row.emu_type, static_cast<int64_t>(row.id));
        // What the row knew of the folder the program made holds for that folder only.
        if (folder != row.save_menu)
            OwnFiles::forgetFolder(row);
        row.save_menu = folder;
    }
    DbUtil::storage()->replace(row);

    auto task = std::make_shared<DownloadTask>();
    task->id = ++OvUtil::downloadMgr->taskIdCounter;
    task->name = helmkit::utf8ToWide(game.name);
    task->icon = helmkit::utf8ToWide(catalogueImageUrl(game.icon));

    // An imported game has nothing to get from the service: a task without an item
    // could not be followed by the button, so none is made.
    if (game.type != 1) {
        SPDLOG_WARN("game {} is not a catalogue game; nothing to get", game.id);
        return;
    }
    const auto item = OvUtil::downloadMgr->createGameItem(row);

    // The tile may be rebuilt while the request and the dialog wait.
    const QPointer<ProgressButton> target(button);
    apifox::DownloadUrl answer;
    {
        const auto overlay = LoadingWidget2::show(this);
        auto err = std::make_shared<std::string>();
        if (OVHttp::getDownloadUrl(game.id, answer, err) != 1) {
            AppUtil2::error(QString::fromStdString(*err), nullptr);
            return;
        }
    }
    SourceDialog source(answer, game, this);
    if (source.exec() != QDialog::Accepted)
        return;
    if (!OvUtil::downloadMgr->fillItemUrls(item, answer)) {
        AppUtil2::error(tr("获取下载地址失败"), nullptr);
        return;
    }
    task->items.push_back(item);
    if (target)
        target->start(task);
}

void MainWindow::onLaunchGame(const db::Game& game, ProgressButton* button)
{
    const int platform = static_cast<int>(game.emu_type);
    const bool pc = platform == PC;
    if (!pc) {
        // The tile may be rebuilt while the check runs.
        const QPointer<MainWindow> self(this);
        const QPointer<ProgressButton> target(button);
        const bool downloading = emulatorDownloadRuns(platform);
        std::optional<Readiness> ready = emulatorReady(this, game);
        // A download of the emulator that ended while the check ran may have placed
        // what the check found missing: the check is made again, so that the launch
        // neither fetches the emulator a second time nor waits for a download that is over.
        if (self && ready && !ready->ready && downloading && !emulatorDownloadRuns(platform))
            ready = emulatorReady(this, game);
        if (!self || !ready)
            return;
        if (!ready->lostModules.isEmpty()) {
            // Installing them again would lose them again, at every start.
            SPDLOG_WARN("modules lost after their install: {}", ready->lostModules.join(",").toStdString());
            AppUtil2::error(tr("组件【%1】安装成功后又不见了：Wine 没能把它保存在前缀 %2 中。"
                               "请检查该文件夹及其中的注册表文件（system.reg、user.reg）是否可写，"
                               "然后在【设置】->【必备组件】中重新安装。")
                                .arg(ready->lostModules.join(tr("、")), QString::fromStdWString(helmkit::winePrefix())),
                            nullptr);
            return;
        }
        // A game none of whose files can be found is worth no download: its launch
        // below says what is missing.
        if (!ready->ready && !ready->allFilesMissing) {
            SPDLOG_INFO("need download emu {} or emu dependencies", emuTypeName(platform));
            downloadEmulatorFor(game, target);
            return;
        }
    }

    const std::vector<std::wstring> romPaths = GameUtil::getRomPaths(game);
    if (romPaths.empty()) {
        SPDLOG_ERROR("rom paths is empty.. {}", game.id);
        AppUtil2::error(tr("获取游戏路径失败"), nullptr);
        return;
    }
    std::wstring romPath = romPaths.front();
    if (romPaths.size() > 1) {
        // Each disc by what tells it from the others ("盘 1" for Game_1.bin), its file's
        // whole name in its tool tip.
        QStringList discs;
        QStringList files;
        for (const QString& part : discParts(romPaths))
            discs << tr("盘 %1").arg(part);
        for (const std::wstring& path : romPaths)
            files << QString::fromStdWString(helmkit::fileName(path));
        const int row = InputDialog::getRow(this, tr("提示"), tr("请选择游戏盘"), discs, QSize(), files);
        if (row < 0)
            return;
        romPath = romPaths.at(std::min(row, static_cast<int>(romPaths.size()) - 1));
    }

    if (pc) {
        bool noTip = false;
        {
            std::lock_guard lock(OvUtil::config->mutex);
            noTip = OvUtil::config->NoTipModuleDownloadOfPc;
        }
        if (!noTip) {
            TipDialog tip(this, tr("启动游戏后，若游戏提示缺少XXX.dll，请在【设置】->【必备组件】中下载。"));
            tip.exec();
            if (tip.isNoTipChecked()) {
                std::lock_guard lock(OvUtil::config->mutex);
                OvUtil::config->NoTipModuleDownloadOfPc = true;
                OvUtil::config->save();
            }
        }
    }

    // The job owns copies of the game and the path: the window's click handler
    // that waits here may be left by an application that quits meanwhile.
    QEventLoop loop;
    auto wait = std::make_shared<LaunchWait>();
    wait->loop = &loop;
    OvUtil::threadPool->start([wait, game, romPath] {
        EmulatorUtil::launchGame(game, romPath);
        std::lock_guard lock(wait->mutex);
        if (wait->loop)
            QMetaObject::invokeMethod(wait->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    {
        std::lock_guard lock(wait->mutex);
        wait->loop = nullptr;
    }
    activateWindow();
    SPDLOG_INFO("game {} over", game.name);
}

void MainWindow::downloadEmulatorFor(const db::Game& game, ProgressButton* button)
{
    const int platform = static_cast<int>(game.emu_type);
    db::Emulator emulator;
    const bool installed = EmulatorUtil::isEmuInstalled(platform, &emulator);
    if (emulator.emu_type != platform) {
        // No catalogue row for the platform: there is nothing to download.
        SPDLOG_WARN("no emulator for platform {}", platform);
        AppUtil2::error(tr("没有此平台的模拟器"), nullptr);
        return;
    }

    if (emulatorDownloadRuns(platform)) {
        AppUtil2::info(tr("已存在模拟器下载任务"), nullptr);
        return;
    }
    if (!installed && !EmulatorUtil::checkDownloadAddress(emulator, nullptr))
        return;
    AppUtil2::info(tr("下载模拟器中"), nullptr);
    DownloadMgr* downloads = OvUtil::downloadMgr;
    const auto task = downloads->createEmuTask(emulator);
    if (!task->items.empty())
        task->items.front()->finished = installed;
    if (button) {
        button->start(task);
        return;
    }
    task->status = IDLE;
    downloads->insertTask(task);
}
