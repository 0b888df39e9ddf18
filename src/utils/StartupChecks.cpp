/*
 * Turns the start-up failures into a log line and a message to the user, told through the Tell
 * functions the caller passes. openLibrary wraps DbUtil::init in a try block, so any
 * std::exception it throws ends as a fatal message and a false result rather than leaving the
 * function. The two lock checks only log, build their text and call fatal; the caller stops the
 * program.
 */
#include "utils/StartupChecks.h"

#include "db/DbUtil.h"
#include "utils/LibraryNotice.h"
#include "utils/SpdlogUtil.h"
#include "utils/SystemErrors.h"

#include <helmkit/instance.h>
#include <helmkit/strings.h>

#include <exception>

bool StartupChecks::openLibrary(const std::wstring& dbPath, const Tell& notice, const Tell& fatal)
{
    const QString path = QString::fromStdWString(dbPath);
    // Installed before DbUtil::init runs, so the reporter is in place from the first read of the
    // library.
    DbUtil::setUnreadableRowReporter([](const db::storage::UnreadableRow&) { LibraryNotice::reportUnreadableRows(); });
    try {
        // A non-empty result is the path the damaged file was moved to; empty means the file was
        // opened where it lies.
        const std::wstring aside = DbUtil::init(dbPath);
        if (!aside.empty()) {
            notice(tr("游戏库数据库已损坏，无法读取。原文件已移至\n%1\n并已新建一个空的游戏库。")
                       .arg(QString::fromStdWString(aside)));
        } else if (DbUtil::isReadOnly()) {
            SPDLOG_WARN("the library database {} is read-only", helmkit::wideToUtf8(dbPath));
            notice(LibraryNotice::readOnlyAtStart(dbPath));
            // Told now: the writes that fail later in the background stay quiet.
            LibraryNotice::markTold(db::StorageFailure::ReadOnly);
        }
        // Both notices still give true: start-up goes on with a new empty library or a read-only
        // one.
        return true;
    } catch (const std::exception& error) {
        SPDLOG_ERROR("cannot open the library database {}: {}", helmkit::wideToUtf8(dbPath), error.what());
        const db::StorageFailure failure = db::storageFailureOf(error);
        // These three failures get worded causes from LibraryNotice::cause; any other shows the
        // path and the exception's raw text with general advice.
        if (failure == db::StorageFailure::ReadOnly || failure == db::StorageFailure::Busy
            || failure == db::StorageFailure::Full) {
            fatal(tr("无法打开游戏库数据库。\n%1").arg(LibraryNotice::cause(error, dbPath)));
        } else {
            fatal(tr("无法打开游戏库数据库\n%1\n（%2）。\n请检查磁盘空间和文件权限，然后重新打开软件。")
                      .arg(path, QString::fromUtf8(error.what())));
        }
        return false;
    }
}

void StartupChecks::instanceLockFailed(const helmkit::LockFailure& failure, const Tell& fatal)
{
    SPDLOG_ERROR("cannot take the single-instance lock: {}", failure.text());
    // An empty lock path falls back to naming the data folder; error 0 is read as the lock path
    // not being a regular file.
    const QString lock = failure.path.empty() ? tr("数据文件夹") : QString::fromStdString(failure.path);
    const QString why = failure.error == 0 ? tr("它不是普通文件") : systemErrorWords(failure.error);
    fatal(tr("无法确认是否已有一个奥凡模拟器在运行：无法使用“%1”（%2）。为保护您的设置和游戏库，软件将退出。"
             "请检查或移走它，再启动本程序。")
              .arg(lock, why));
}

void StartupChecks::runningInAnotherSession(const std::wstring& dataDir, const Tell& fatal)
{
    SPDLOG_ERROR("a copy of another session uses the data folder {}", helmkit::wideToUtf8(dataDir));
    fatal(tr("奥凡模拟器已在另一个登录会话中运行，并正在使用同一个数据文件夹（%1）。"
             "一个数据文件夹同时只能由一个奥凡模拟器使用，以免游戏库和下载记录互相覆盖。"
             "请先在另一个会话中退出它，再启动本程序。")
              .arg(QString::fromStdWString(dataDir)));
}
