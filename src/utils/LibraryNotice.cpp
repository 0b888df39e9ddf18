/*
 * Turns a storage exception into user text by its db::StorageFailure class. A mutex-guarded set of
 * classes already shown lets report toast each only once, and markTold adds to the same set.
 */
#include "utils/LibraryNotice.h"

#include "db/DbUtil.h"
#include "utils/AppUtil2.h"
#include "utils/SpdlogUtil.h"

#include <QTimer>

#include <atomic>
#include <mutex>
#include <set>

namespace {

// True the first time the cause is seen in this run.
bool firstTime(db::StorageFailure failure)
{
    static std::mutex mutex;
    static std::set<db::StorageFailure> told;
    std::lock_guard lock(mutex);
    // insert's second is true only when the cause was not yet in the set.
    return told.insert(failure).second;
}

// After the current event: a failure met while the window is still being built is
// told once the window shows.
void tellAfterThisEvent(const QString& text)
{
    // A zero timer with qApp as context queues the toast on the main thread's event loop,
    // whichever thread calls.
    QTimer::singleShot(0, qApp, [text] { AppUtil2::error(text); });
}

} // namespace

QString LibraryNotice::cause(const std::exception& error, const std::wstring& dbPath)
{
    const QString path = QString::fromStdWString(dbPath);
    switch (db::storageFailureOf(error)) {
    case db::StorageFailure::None:
        return {};
    case db::StorageFailure::ReadOnly:
        return tr("游戏库数据库是只读的，更改无法保存：%1").arg(path);
    case db::StorageFailure::Busy:
        return tr("游戏库数据库正被另一个程序占用，请关闭该程序后重试：%1").arg(path);
    case db::StorageFailure::Full:
        return tr("磁盘空间不足，游戏库数据库无法保存更改：%1").arg(path);
    case db::StorageFailure::Damaged:
        return tr("游戏库数据库已损坏，请重新打开软件以新建游戏库（原文件会保留）：%1").arg(path);
    // Other falls through to the text that names the exception's own message.
    case db::StorageFailure::Other:
        break;
    }
    return tr("无法使用游戏库数据库 %1（%2）").arg(path, QString::fromUtf8(error.what()));
}

bool LibraryNotice::report(const std::exception& error)
{
    const db::StorageFailure failure = db::storageFailureOf(error);
    if (failure == db::StorageFailure::None)
        return false;
    // Logged on every call; toasted only the first time.
    SPDLOG_ERROR("library database failed: {}", error.what());
    if (firstTime(failure))
        tellAfterThisEvent(cause(error, DbUtil::path()));
    return true;
}

void LibraryNotice::reportUnreadableRows()
{
    static std::atomic<bool> told{false};
    // exchange returns the old value, so exactly one caller, on any thread, sees false.
    if (!told.exchange(true))
        tellAfterThisEvent(tr("游戏库中有无法读取的记录，已跳过（详见日志），其余内容照常显示。"));
}

void LibraryNotice::markTold(db::StorageFailure failure)
{
    firstTime(failure);
}

QString LibraryNotice::readOnlyAtStart(const std::wstring& dbPath)
{
    return tr("游戏库数据库是只读的：\n%1\n可以浏览和启动游戏，但对游戏库的更改不会被保存。").arg(QString::fromStdWString(dbPath));
}
