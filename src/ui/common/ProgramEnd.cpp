/*
 * Asks whether the program may end, first naming the download-manager task the end would stop,
 * then the caller's question or a quit or restart question.
 */
#include "ui/common/ProgramEnd.h"

#include "ui/dialogs/MessageBox2.h"
#include "utils/DownloadMgr.h"
#include "utils/OvUtil.h"

bool ProgramEnd::confirm(QWidget* parent, Kind kind, const QString& question)
{
    // Without a download manager nothing can be running, so only the caller's question, if any, is
    // asked.
    const std::optional<DownloadInfo> running =
        OvUtil::downloadMgr ? OvUtil::downloadMgr->activeTask() : std::nullopt;
    if (!running)
        return question.isEmpty() || MessageBox2::confirm(parent, question);
    const QString name = QString::fromStdWString(running->name);
    QString stopped = tr("下载任务还未完成：软件关闭后下载会暂停，重新打开软件后可在“下载管理”中继续。");
    if (running->status == INSTALLING) {
        // A module's own task, or a game's or emulator's that installs the modules it needs.
        stopped = running->itemType == MODULE
            ? tr("组件【%1】正在安装：软件关闭会中断安装，重新打开软件后可在“下载管理”中继续。").arg(name)
            : tr("“%1”所需的组件正在安装：软件关闭会中断安装，之后用到时会重新安装。").arg(name);
    }
    const QString asked = !question.isEmpty() ? question
        : kind == Kind::Quit                  ? tr("确认退出？")
                                              : tr("是否立即重新打开软件？");
    return MessageBox2::confirm(parent, stopped + QLatin1Char('\n') + asked);
}
