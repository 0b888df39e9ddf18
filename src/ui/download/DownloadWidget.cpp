/*
 * Draws one download row from the report given to setInfo, which keeps a copy and lets showStatus
 * pick texts, buttons and progress by status; showProgress handles a running task. The buttons act
 * through the global download manager by the report's id, and resume first fills a game item's
 * missing addresses from the service. Removal signals mark the row and its stored record removed.
 * fitIcon hides the icon whenever a resize or layout request leaves the row too narrow for it.
 */
#include "ui/download/DownloadWidget.h"

#include "ui/common/GameFlow.h"
#include "ui/common/SignalMgr.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/DownloadMgr.h"
#include "utils/DownloadReason.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/OvHttp.h"

#include "ui_DownloadWidget.h"

#include <helmkit/timeutil.h>

#include <QEvent>

#include <memory>

namespace {

QString sizeText(int64_t bytes)
{
    // Negative byte counts are shown as zero instead of wrapping in the unsigned cast.
    return QString::fromStdString(OvUtil::formatSize(static_cast<uint64_t>(std::max<int64_t>(bytes, 0))));
}

} // namespace

DownloadWidget::DownloadWidget(QWidget* parent)
    : QWidget(parent), ui(new Ui::DownloadWidget)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_MouseTracking);
    ui->pb->setValue(0);
    if (OvUtil::signalMgr) {
        connect(OvUtil::signalMgr, &SignalMgr::gameRemoved, this, &DownloadWidget::onGameRemoved);
        connect(OvUtil::signalMgr, &SignalMgr::emulatorRemoved, this, &DownloadWidget::onEmulatorRemoved);
    }
}

DownloadWidget::~DownloadWidget()
{
    delete ui;
}

bool DownloadWidget::isChecked() const
{
    return ui->chk->isChecked();
}

void DownloadWidget::setChecked(int state)
{
    ui->chk->setCheckState(static_cast<Qt::CheckState>(state));
}

QLabel* DownloadWidget::iconLabel() const
{
    return ui->lblIco;
}

int DownloadWidget::iconRoom() const
{
    return ui->lblIco->minimumWidth() + ui->cardLayout->spacing();
}

QSize DownloadWidget::minimumSizeHint() const
{
    QSize least = QWidget::minimumSizeHint();
    // Subtracting the icon's room while it shows keeps the least width the same whether or not the
    // icon is hidden, so fitIcon compares against a stable figure.
    if (!ui->lblIco->isHidden())
        least.rwidth() -= iconRoom();
    return least;
}

void DownloadWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitIcon();
}

bool DownloadWidget::event(QEvent* event)
{
    // The texts and buttons shown change what the row needs without changing its size.
    if (event->type() == QEvent::LayoutRequest)
        fitIcon();
    return QWidget::event(event);
}

void DownloadWidget::fitIcon()
{
    // For example, a least width of 300 and an icon room of 48 hide the icon on a row 340 wide and
    // show it on a row 348 or wider.
    ui->lblIco->setHidden(width() < minimumSizeHint().width() + iconRoom());
}

void DownloadWidget::setInfo(const DownloadInfo& next)
{
    info = next;
    ui->lblName->setText(QString::fromStdWString(info.title));
    // Cached bytes from earlier runs and this run's downloaded bytes together make the first
    // figure.
    ui->lblSize->setText(QStringLiteral("%1/%2").arg(sizeText(info.downloadedSize + info.cachedSize),
                                                      sizeText(info.totalSize)));
    const bool runnable = info.status == FINISHED && info.itemType == GAME;
    ui->btnRun->setVisible(runnable);
    // A task that has ended for good offers nothing in place of the pause button.
    ui->btnPause->setVisible(!runnable && info.status != FINISHED && info.status != REMOVED);
    showStatus();
}

// The state text, the pause button and the progress bar by status; a button that
// shows an action is always enabled, so a row that was unpacking can be paused again
// once it downloads.
void DownloadWidget::showStatus()
{
    auto show = [this](const QString& state, const QString& action) {
        ui->lblSpeed->setText(state);
        ui->btnPause->setText(action);
        ui->btnPause->setEnabled(true);
    };
    auto showFinal = [this](const QString& state) {
        ui->lblSpeed->setText(state);
        ui->btnPause->setEnabled(false);
    };
    switch (info.status) {
    case IDLE:
        show(tr("就绪"), tr("暂停"));
        break;
    case READY:
    case READY_OK:
        show(tr("准备下载"), tr("暂停"));
        break;
    case DOWNLOADING:
        ui->btnPause->setText(tr("暂停"));
        ui->btnPause->setEnabled(true);
        // Returns at once: showProgress sets the bar and labels itself, and a report it skips
        // leaves them as they were.
        showProgress();
        return;
    case PAUSE:
        show(tr("已暂停"), tr("恢复"));
        break;
    case UNZIPING:
        showFinal(tr("解压中"));
        break;
    case FAILED:
        // A failure stored by a version that kept no reason has none.
        show(info.reason.empty() ? tr("下载失败") : DownloadReason::words(info.reason), tr("重试"));
        break;
    case FINISHED:
        showFinal(tr("下载成功"));
        ui->lblLossTime->clear();
        ui->pb->setValue(100);
        break;
    case REMOVED:
        showFinal(tr("已删除"));
        break;
    default: // INSTALLING keeps what the previous report showed
        break;
    }
    // FINISHED has already set 100, and INSTALLING keeps its bar; every other status shows the
    // report's progress.
    if (info.status != FINISHED && info.status != INSTALLING)
        ui->pb->setValue(info.progress());
    // A report with no total hides the size and elapsed-time labels.
    ui->lblSize->setVisible(info.totalSize != 0);
    ui->lblLossTime->setVisible(info.totalSize != 0);
}

// Speed, elapsed time and progress of the current run. A report in the run's first
// second, or without a total, leaves them as they were.
void DownloadWidget::showProgress()
{
    const int64_t now = helmkit::unixTime();
    // This check also keeps the division below from dividing by zero elapsed seconds.
    if (now <= info.startTime || info.totalSize <= 0)
        return;
    ui->lblLossTime->setText(QString::fromStdString(
        OvUtil::formatDuration(static_cast<uint64_t>(info.startTime), static_cast<uint64_t>(now))));
    // The average speed of this run: 10485760 bytes over 5 seconds shows as the formatted 2097152
    // per second. Cached bytes from earlier runs are left out.
    ui->lblSpeed->setText(sizeText(info.downloadedSize / (now - info.startTime)) + QStringLiteral("/S"));
    ui->pb->setValue(info.progress());
    ui->lblSize->setVisible(true);
    ui->lblLossTime->setVisible(true);
}

void DownloadWidget::resume()
{
    DownloadMgr* mgr = OvUtil::downloadMgr;
    if (!mgr)
        return;
    // Narrowed to int, as the manager's start and pause calls take it.
    const auto taskId = static_cast<int>(info.id);
    if (info.itemType == GAME) {
        const uint64_t gameId = static_cast<uint64_t>(info.dbId);
        // The item is found by its type and the game's id, not by the task.
        const auto item = mgr->findItem(DownloadMgr::makeItemId(GAME, info.dbId));
        if (!item) {
            SPDLOG_WARN("task {} has no item of game {}", taskId, gameId);
            AppUtil2::error(tr("获取下载地址失败"));
            return;
        }
        if (item->urls.empty()) {
            // Waits in a local event loop: this row may be rebuilt meanwhile, so only
            // the copies above are used afterwards.
            apifox::DownloadUrl answer;
            auto err = std::make_shared<std::string>();
            if (OVHttp::getDownloadUrl(gameId, answer, err) != 1) {
                AppUtil2::error(QString::fromStdString(*err));
                return;
            }
            // The manager is read again after the wait. Without it, or when the answer cannot be
            // filled into the item, the task is not started.
            if (!OvUtil::downloadMgr || !OvUtil::downloadMgr->fillItemUrls(item, answer)) {
                AppUtil2::error(tr("获取下载地址失败"));
                return;
            }
        }
    }
    if (OvUtil::downloadMgr)
        OvUtil::downloadMgr->startTask(taskId);
}

bool DownloadWidget::canPause(int status)
{
    return status == IDLE || status == READY || status == READY_OK || status == DOWNLOADING;
}

void DownloadWidget::on_btnPause_clicked()
{
    // A waiting or downloading task pauses, a paused or failed one resumes, and any other status
    // does nothing.
    if (canPause(info.status)) {
        if (OvUtil::downloadMgr)
            OvUtil::downloadMgr->pauseTask(static_cast<int>(info.id));
    } else if (info.status == PAUSE || info.status == FAILED) {
        resume();
    }
}

void DownloadWidget::on_btnRemove_clicked()
{
    emit removeAsked(info.id);
}

void DownloadWidget::on_btnRun_clicked()
{
    db::Game game;
    // The game is read from the library again, so a game deleted since the report was made is
    // reported instead of launched.
    if (!DbUtil::getById<db::Game>(static_cast<uint64_t>(info.dbId), game)) {
        AppUtil2::error(tr("不存在该游戏"));
        return;
    }
    if (auto* flow = GameFlow::of(OvUtil::mainWindow))
        flow->onLaunchGame(game, nullptr);
}

void DownloadWidget::onGameRemoved(uint64_t gameId)
{
    if (info.itemType == GAME && static_cast<uint64_t>(info.dbId) == gameId)
        markRemoved();
}

void DownloadWidget::onEmulatorRemoved(uint64_t emuId)
{
    if (info.itemType == EMULATOR && static_cast<uint64_t>(info.dbId) == emuId)
        markRemoved();
}

void DownloadWidget::markRemoved()
{
    // The row is redrawn first; the stored record is updated only when one exists for the task id.
    info.status = REMOVED;
    setInfo(info);
    db::DownloadTask row;
    if (DbUtil::getById<db::DownloadTask>(info.id, row)) {
        row.status = REMOVED;
        DbUtil::storage()->replace(row);
    }
}

void DownloadWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        // retranslateUi resets the texts the form defines, so setInfo draws the report's texts
        // again.
        setInfo(info);
    }
}
