/*
 * Shows one emulator row as a card and runs its actions. While the emulator is not installed, the
 * card downloads it through the download manager. Once it is installed, the card opens its folder,
 * resets the user's mappings, removes it (database first, then its folder) or runs it without a
 * game so the user can edit its settings. Every file action first goes through ownFolder, which
 * gives no folder for a row whose name is not a plain folder name. The settings run waits in a
 * local event loop while a pool job runs the emulator, with the tool buttons disabled until it
 * returns.
 */
#include "ui/setting/EmuItemWidget.h"

#include "db/DbUtil.h"
#include "emulator/Emulator.h"
#include "ui/common/SignalMgr.h"
#include "ui/dialogs/MessageBox2.h"
#include "ui/setting/CardStatus.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/FileRemoval.h"
#include "utils/EmuType.h"
#include "utils/EmulatorUtil.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include "ui_EmuItemWidget.h"

#include <helmkit/paths.h>
#include <helmkit/files.h>
#include <helmkit/strings.h>

#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>

namespace {

// Used only for the log line; an unknown mode logs as an empty name.
const char* controlModeName(int mode)
{
    switch (mode) {
    case CONTROL_AUTO: return "AUTO";
    case CONTROL_GAMEPAD: return "GAMEPAD";
    case CONTROL_KEYBOARD: return "KEYBOARD";
    default: return "";
    }
}

// The emulator run without a game, on the calling thread: the mode's configuration
// copied in, the first executable started, the adapter's after-start step, the wait
// for the user to close it and the configuration copied back. A failed step ends it;
// a failed start says why.
LaunchResult runSettings(Emulator& adapter, int mode)
{
    // false copies the mode's configuration in before the run; the matching true call after the
    // wait copies it back. If this first copy fails, nothing is started.
    if (!adapter.onCopyConfig({}, false, mode))
        return LaunchResult::done();
    helmkit::Process process;
    // Only a failed start returns its own result, which carries the reason shown to the user;
    // other failed steps end quietly as done.
    if (LaunchResult started = adapter.launchWithParam({}, process, 0, {}); !started)
        return started;
    // Called with an empty game, as there is none; a failure here returns without waiting for the
    // process.
    if (!adapter.onLaunchLater(process, db::Game{}, {}))
        return LaunchResult::done();
    process.wait();
    adapter.onCopyConfig({}, true, mode);
    return LaunchResult::done();
}

} // namespace

EmuItemWidget::EmuItemWidget(db::Emulator emulator, QWidget* parent)
    : QWidget(parent), ui(new Ui::EmuItemWidget), emulator(std::move(emulator))
{
    ui->setupUi(this);
    updateView();
    adjustSize();
}

EmuItemWidget::~EmuItemWidget()
{
    delete ui;
}

std::optional<std::wstring> EmuItemWidget::ownFolder(const db::Emulator& row)
{
    // A name that is not a plain name gets no folder, so callers skip every file action.
    if (!helmkit::isPlainName(row.name))
        return std::nullopt;
    const std::wstring platformDir = helmkit::joinPath(helmkit::joinPath(OvUtil::dataDir, L"Emulator"),
                                                       EmulatorUtil::getPlatformName(static_cast<int>(row.emu_type)));
    // Empty when the joined path would leave platformDir.
    return helmkit::confinedPath(platformDir, helmkit::utf8ToWide(row.name));
}

void EmuItemWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Retranslating resets the form's texts, so updateView sets the row-derived texts again after
    // it.
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        updateView();
    }
}

void EmuItemWidget::updateView()
{
    QString name = QStringLiteral("UNKNOW");
    // Without a matching entry the name stays UNKNOW; if several entries match, the last one wins.
    for (const auto& entry : emuTypes) {
        if (entry.type == emulator.emu_type)
            name = QStringLiteral("%1(%2)").arg(QString::fromStdString(emulator.name),
                                                 QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size())));
    }
    ui->lblName->setText(name);
    ui->lblVersion->setText("v" + QString::fromStdString(emulator.version));
    ui->lblDesc->setText(trOV(emulator.desc.c_str()));
    ui->tbReset->setIcon(QIcon(":/icon/ic_redo.svg"));
    ui->tbRemove->setIcon(QIcon(":/icon/ic_remove.svg"));
    ui->tbOpen->setIcon(QIcon(":/icon/ic_open.svg"));
    ui->tbSetting->setIcon(QIcon(":/icon/ic_setting.svg"));
    updateStatus();
}

void EmuItemWidget::updateStatus()
{
    const bool installed = emulator.installed;
    showCardStatus(ui->lblStatus, installed ? CardStatus::Installed : CardStatus::NotInstalled);
    // Installed shows the tools and hides the download button; not installed does the reverse.
    for (QWidget* tool : toolButtons())
        tool->setVisible(installed);
    ui->btnDownload->setVisible(!installed);
    // The button follows the task for this emulator's id; its text is cleared when installed,
    // since the button is hidden then.
    ui->btnDownload->setTarget(static_cast<int>(emulator.id), EMULATOR);
    ui->btnDownload->setText(installed ? QString() : tr("下载"));
}

void EmuItemWidget::setEmulator(db::Emulator row)
{
    // Only the status parts are refreshed; name, version and description keep the old row's
    // values.
    emulator = std::move(row);
    updateStatus();
}

int EmuItemWidget::taskId() const
{
    return ui->btnDownload->taskId();
}

QList<QWidget*> EmuItemWidget::toolButtons() const
{
    return {ui->tbReset, ui->tbOpen, ui->tbRemove, ui->tbSetting};
}

void EmuItemWidget::setToolsEnabled(bool enabled)
{
    for (QWidget* tool : toolButtons())
        tool->setEnabled(enabled);
}

void EmuItemWidget::on_btnDownload_clicked()
{
    // A running task (non-zero id), no download manager or a refused download address ends the
    // click; checkDownloadAddress is given the window to show on.
    if (taskId() != 0 || !OvUtil::downloadMgr || !EmulatorUtil::checkDownloadAddress(emulator, window()))
        return;
    SPDLOG_INFO("download emulator {}...", emulator.name);
    ui->btnDownload->start(OvUtil::downloadMgr->createEmuTask(emulator));
}

void EmuItemWidget::on_tbOpen_clicked()
{
    if (const auto folder = ownFolder(emulator))
        AppUtil2::openFolder(QString::fromStdWString(*folder), window());
}

void EmuItemWidget::on_tbRemove_clicked()
{
    const QString name = QString::fromStdString(emulator.name);
    if (!MessageBox2::confirm(this, tr("确认删除模拟器【%1】?").arg(name)))
        return;
    try {
        db::Emulator row;
        // The row is read again so the stored copy carries the database's current fields; if the
        // read fails, the card's copy is stored.
        if (DbUtil::getById<db::Emulator>(emulator.id, row))
            emulator = row;
        emulator.installed = false;
        // The database write comes first: when it throws, the files are left untouched and the
        // card keeps its state.
        DbUtil::storage()->replace(emulator);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("remove emulator {} fail. {}", emulator.name, e.what());
        AppUtil2::error(tr("模拟器卸载失败"), this);
        return;
    }
    if (const auto folder = ownFolder(emulator)) {
        FileRemoval::Job job;
        job.emptied.push_back(*folder);
        FileRemoval::run(std::move(job));
    } else
        SPDLOG_WARN("emulator folder refused, nothing deleted: {}", emulator.name);
    updateStatus();
    if (OvUtil::downloadMgr)
        OvUtil::downloadMgr->clearItemFinished(DownloadMgr::makeItemId(EMULATOR, static_cast<int>(emulator.emu_type)));
    if (OvUtil::signalMgr)
        emit OvUtil::signalMgr->emulatorRemoved(static_cast<uint64_t>(emulator.id));
}

void EmuItemWidget::on_tbReset_clicked()
{
    if (!MessageBox2::confirm(this, tr("确认重置配置？")))
        return;
    const auto folder = ownFolder(emulator);
    if (!folder)
        return;
    // Only the two user mapping folders are removed; the rest of the install stays.
    helmkit::removePath(helmkit::joinPath(*folder, L"UserGamePadCfg"));
    helmkit::removePath(helmkit::joinPath(*folder, L"UserKeyBoardCfg"));
}

void EmuItemWidget::on_tbSetting_clicked()
{
    const auto folder = ownFolder(emulator);
    // Refuses to launch unless both the folder and the first executable lie inside the platform
    // folder; an empty executes list is refused too.
    if (!folder || emulator.executes.empty() || !helmkit::confinedPath(*folder, helmkit::utf8ToWide(emulator.executes.front()))) {
        SPDLOG_WARN("emulator {} refused: its folder or executable lies outside its platform folder", emulator.name);
        return;
    }
    std::shared_ptr<Emulator> adapter;
    try {
        adapter = Emulator::create(emulator);
    } catch (const std::exception& e) {
        SPDLOG_ERROR("emulator {} has no adapter. {}", emulator.name, e.what());
    }
    // A missing adapter, pool or config ends the click quietly.
    if (!adapter || !OvUtil::threadPool || !OvUtil::config)
        return;
    const int mode = OvUtil::config->getControlMode();
    SPDLOG_INFO("control mode: {}", controlModeName(mode));

    QPointer<EmuItemWidget> self(this);
    setToolsEnabled(false);
    // The loop keeps this handler waiting while the GUI still answers; the pool job quits it
    // through the QPointer, which is null once the loop is gone.
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    const QString name = QString::fromStdString(emulator.name);
    OvUtil::threadPool->start([adapter, mode, waiting, self, name] {
        // Starts as done, so a throw inside runSettings is logged but shows no error.
        LaunchResult run = LaunchResult::done();
        try {
            run = runSettings(*adapter, mode);
        } catch (const std::exception& e) {
            SPDLOG_ERROR("emulator settings run fail. {}", e.what());
        }
        Handler::runInMain([waiting, self, name, run] {
            // The toast needs the card for its window, so no card means no toast.
            if (self && !run)
                AppUtil2::error(tr("无法运行模拟器“%1”：%2").arg(name, run.reason()), self->window());
            if (waiting)
                waiting->quit();
        });
    });
    loop.exec();
    // The card may be deleted while the loop ran, so members are touched only while self is still
    // set.
    if (self)
        setToolsEnabled(true);
}
