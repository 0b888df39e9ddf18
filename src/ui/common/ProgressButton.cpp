#include "ui/common/ProgressButton.h"

#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

namespace {

// Unsigned 64-bit whole percent; 0 when the total is unknown.
float downloadPercent(const DownloadInfo& info)
{
    if (info.totalSize <= 0)
        return 0;
    const uint64_t done = static_cast<uint64_t>(info.cachedSize) + static_cast<uint64_t>(info.downloadedSize);
    return static_cast<float>(done * 100 / static_cast<uint64_t>(info.totalSize));
}

} // namespace

ProgressButton::ProgressButton(QWidget* parent)
    : QProgressButton(parent)
    , doneText_(tr("启动"))
    , idleText_(tr("获取"))
{
    // A get, download or launch acts on its own row or tile: in a dialog it never becomes
    // the default button that answers Enter pressed elsewhere (on an option, in a field,
    // on the list of cards).
    setAutoDefault(false);
    setAttribute(Qt::WA_StyledBackground);
    const bool light = OvUtil::config && OvUtil::config->Theme == 1;
    setBackgroundColor(QColor(light ? "#AEB2E3" : "#4A4A5C"));
    setProgressColor(QColor("#956BFF"));
    if (OvUtil::downloadMgr)
        connect(OvUtil::downloadMgr, &DownloadMgr::taskStatusChanged, this, &ProgressButton::onTaskStatusChanged);
    connect(this, &QPushButton::clicked, this, &ProgressButton::onClicked);
}

void ProgressButton::setTarget(int id, int type)
{
    targetId_ = ownId_ = id;
    targetType_ = ownType_ = type;
}

void ProgressButton::start(std::shared_ptr<DownloadTask> task)
{
    if (!task)
        return;
    if (taskId_ != 0) {
        SPDLOG_WARN("the task id neq 0 at start");
        return;
    }
    if (task->items.empty() || !task->items.front()) {
        SPDLOG_WARN("task {} has no item to follow", task->id);
        return;
    }
    if (!OvUtil::downloadMgr) {
        SPDLOG_WARN("no download manager for task {}", task->id);
        return;
    }
    taskId_ = task->id;
    targetId_ = task->items.front()->dbId;
    targetType_ = task->items.front()->type;
    if (ownType_ == 0) {
        ownId_ = targetId_;
        ownType_ = targetType_;
    }
    task->status = IDLE;
    OvUtil::downloadMgr->insertTask(task);
}

void ProgressButton::onTaskStatusChanged(DownloadInfo info)
{
    if (info.dbId != targetId_ || info.itemType != targetType_)
        return;
    // The end of an earlier task of the same target (its removal reported late by
    // the worker) must not reset a button that already follows a newer one.
    const bool final = info.status == FAILED || info.status == REMOVED || info.status == FINISHED;
    if (final && taskId_ != 0 && info.id != taskId_)
        return;
    taskId_ = info.id;
    switch (info.status) {
    case IDLE:
        setProgress(0);
        setText(tr("就绪"));
        break;
    case DOWNLOADING:
        setProgress(downloadPercent(info));
        setText(tr("暂停"));
        break;
    case PAUSE:
        setText(tr("恢复"));
        break;
    case UNZIPING:
        setText(tr("解压中"));
        break;
    case INSTALLING:
        setText(tr("安装中"));
        break;
    case FAILED:
    case REMOVED:
        setProgress(0);
        setText(idleText_);
        endTask();
        break;
    case FINISHED:
        setProgress(0);
        setText(doneText_);
        endTask();
        break;
    default: // READY, READY_OK: only the task id
        break;
    }
}

void ProgressButton::endTask()
{
    taskId_ = 0;
    targetId_ = ownId_;
    targetType_ = ownType_;
    emit taskEnded();
}

void ProgressButton::onClicked()
{
    if (taskId_ == 0 || !OvUtil::downloadMgr)
        return;
    SPDLOG_DEBUG("on clicked. taskId {}, text {}", taskId_, text());
    const int id = static_cast<int>(taskId_);
    if (text() == tr("暂停")) {
        OvUtil::downloadMgr->pauseTask(id);
    } else if (text() == tr("恢复")) {
        OvUtil::downloadMgr->startTask(id);
    } else if (text() == tr("就绪")) {
        OvUtil::downloadMgr->removeTask(id);
        taskId_ = 0;
    }
}
