/*
 * Maps system error numbers and read or copy failures to words for the user. The table holds only
 * source texts marked with QT_TRANSLATE_NOOP, so the translation tool collects them while
 * translation happens at each call, in context "SystemErrors". readFailureWords and
 * copyFailureWords pick wording of their own for some cases and fall back to systemErrorWords for
 * the rest.
 */
#include "utils/SystemErrors.h"

#include <helmkit/input_file.h>
#include <helmkit/strings.h>

#include <QCoreApplication>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace {

struct ErrorWords {
    int error;
    const char* words;
};

// Searched front to back and the first match wins, so a number listed twice would only ever show
// its first words; several numbers share words, such as EACCES and EPERM.
constexpr ErrorWords kErrorWords[] = {
    {0, QT_TRANSLATE_NOOP("SystemErrors", "原因不明")},
    {EACCES, QT_TRANSLATE_NOOP("SystemErrors", "没有权限")},
    {EPERM, QT_TRANSLATE_NOOP("SystemErrors", "没有权限")},
    {EROFS, QT_TRANSLATE_NOOP("SystemErrors", "磁盘是只读的")},
    {EISDIR, QT_TRANSLATE_NOOP("SystemErrors", "同一位置有一个同名的文件夹")},
    {ENOTDIR, QT_TRANSLATE_NOOP("SystemErrors", "路径中的一部分是文件而不是文件夹")},
    {ENOENT, QT_TRANSLATE_NOOP("SystemErrors", "文件或文件夹不存在")},
    {EEXIST, QT_TRANSLATE_NOOP("SystemErrors", "同一位置已有同名的文件")},
    {ENAMETOOLONG, QT_TRANSLATE_NOOP("SystemErrors", "文件名太长")},
    {ENOSPC, QT_TRANSLATE_NOOP("SystemErrors", "磁盘空间不足")},
    {EDQUOT, QT_TRANSLATE_NOOP("SystemErrors", "超出了磁盘配额")},
    {EFBIG, QT_TRANSLATE_NOOP("SystemErrors", "文件超过了系统允许的大小")},
    {EIO, QT_TRANSLATE_NOOP("SystemErrors", "磁盘读写出错")},
    {EMFILE, QT_TRANSLATE_NOOP("SystemErrors", "打开的文件太多")},
    {ENFILE, QT_TRANSLATE_NOOP("SystemErrors", "打开的文件太多")},
    {ETXTBSY, QT_TRANSLATE_NOOP("SystemErrors", "文件正在被使用")},
    {EBUSY, QT_TRANSLATE_NOOP("SystemErrors", "文件正在被使用")},
    {ELOOP, QT_TRANSLATE_NOOP("SystemErrors", "路径中的链接过多")},
};

} // namespace

QString systemErrorWords(int error)
{
    for (const ErrorWords& entry : kErrorWords) {
        if (entry.error == error)
            return QCoreApplication::translate("SystemErrors", entry.words);
    }
    // A number not in the table, say 12345, is put into %1, so the user still sees the raw number.
    return QCoreApplication::translate("SystemErrors", "系统错误 %1").arg(error);
}

QString readFailureWords(helmkit::ReadFailure failure, int error)
{
    switch (failure) {
    case helmkit::ReadFailure::Missing:
        return systemErrorWords(ENOENT);
    case helmkit::ReadFailure::NotAFile:
        // EISDIR picks the folder wording; any other number, 0 included, gets the general "not a
        // regular file" wording.
        return error == EISDIR ? QCoreApplication::translate("SystemErrors", "这是一个文件夹，不是文件")
                               : QCoreApplication::translate("SystemErrors", "这不是普通文件");
    case helmkit::ReadFailure::TooLarge:
        return QCoreApplication::translate("SystemErrors", "文件太大");
    case helmkit::ReadFailure::Unreadable:
    // Both fall through to the words of the system error number.
    case helmkit::ReadFailure::None:
        break;
    }
    return systemErrorWords(error);
}

QString copyFailureWords(const std::wstring& path, int error)
{
    std::error_code ec;
    // std::filesystem::status follows links, so a link to a regular file counts as one; when the
    // check itself fails (ec set), the system error is used.
    const std::filesystem::file_status status = std::filesystem::status(helmkit::wideToUtf8(path), ec);
    // Folders are excluded because a copy takes them; only pipes, devices and the like get the
    // not-a-file words.
    if (!ec && !std::filesystem::is_regular_file(status) && !std::filesystem::is_directory(status))
        return readFailureWords(helmkit::ReadFailure::NotAFile, 0);
    return systemErrorWords(error);
}
