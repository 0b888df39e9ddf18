/*
 * Converts download failures between a kept form and the words shown for them, using one table
 * that links each Cause to a stored name, a source text and what kind each detail is. `of` and its
 * two helpers, `ofHttpStatus` and `ofWriteError`, pick a cause and write it out as a compact JSON
 * text with its details as strings. `words` reads that text back, looks up the row by its name,
 * turns each detail into words by its kind, and chooses the current or the earlier source text. It
 * then translates that text and fills in its markers. Both directions read the same table, so a
 * released name must keep its row for reasons already stored.
 */
#include "utils/DownloadReason.h"

#include "utils/SystemErrors.h"
#include "utils/web/TransportErrors.h"

#include <helmkit/strings.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <iterator>

namespace {

using Cause = DownloadReason::Cause;

// What a detail of a cause is, and so how it is shown.
enum class Detail {
    Text,        // shown as it stands
    SystemError, // an errno value, in words (SystemErrors.h)
    ClientError, // an httplib::Error value, in words (TransportErrors.h)
};

// The most details a cause has.
constexpr size_t kDetails = 2;

// One row per cause. `details` always has kDetails slots, and slots the text never words are Text.
struct CauseRow {
    Cause cause;
    const char* name;  // as kept: never changed once released
    const char* text;  // the source text, context "DownloadReason"
    Detail details[kDetails]; // what %1 and %2 are
    // The source text of the cause as earlier versions kept it, with fewer details than
    // `text` words (the first of them only, or none); null when it always had them all.
    const char* earlier = nullptr;
};

// A short alias so the rows below stay on one line each.
constexpr Detail T = Detail::Text;

// The rows are searched one by one, so their order does not matter. Names must be unique, because
// `rowNamed` returns the first match. A cause with no row here is kept with an empty name, and
// `words` then shows it as the plain failure.
constexpr CauseRow kCauses[] = {
    {Cause::NoAddress, "no-address", QT_TRANSLATE_NOOP("DownloadReason", "下载地址无效"), {T, T}},
    {Cause::NotOnServer, "http-not-found", QT_TRANSLATE_NOOP("DownloadReason", "服务器上找不到要下载的文件（HTTP %1）"), {T, T}},
    {Cause::DownloadRefused, "http-refused", QT_TRANSLATE_NOOP("DownloadReason", "服务器拒绝了下载（HTTP %1）"), {T, T}},
    {Cause::ServerError, "http-server-error", QT_TRANSLATE_NOOP("DownloadReason", "服务器出错了，请稍后重试（HTTP %1）"), {T, T}},
    {Cause::OtherHttpStatus, "http-status", QT_TRANSLATE_NOOP("DownloadReason", "服务器无法提供要下载的文件（HTTP %1）"), {T, T}},
    {Cause::NoAnswer, "no-answer", "%1", {Detail::ClientError, T}},
    {Cause::NoSize, "no-size", QT_TRANSLATE_NOOP("DownloadReason", "服务器没有告知要下载的文件的大小，无法下载"), {T, T}},
    {Cause::SizeOutOfRange, "size-out-of-range", QT_TRANSLATE_NOOP("DownloadReason", "服务器给出的文件大小超出了可以下载的范围"), {T, T}},
    {Cause::TargetOutsideFolder, "target-outside-folder", QT_TRANSLATE_NOOP("DownloadReason", "无法下载：文件的保存位置不在它的文件夹内"), {T, T}},
    {Cause::ModuleNotListed, "module-not-listed", QT_TRANSLATE_NOOP("DownloadReason", "组件【%1】已不在服务提供的组件列表中，无法下载"), {T, T}},
    {Cause::ModuleNotListedToInstall, "module-not-listed-to-install", QT_TRANSLATE_NOOP("DownloadReason", "组件【%1】已不在服务提供的组件列表中，无法安装"), {T, T}},
    {Cause::FolderNotMade, "folder-not-made", QT_TRANSLATE_NOOP("DownloadReason", "无法创建文件夹（%1）：%2"), {Detail::SystemError, T}},
    {Cause::OpenFailed, "open-failed", QT_TRANSLATE_NOOP("DownloadReason", "无法创建下载文件（%1）：%2"), {Detail::SystemError, T},
     QT_TRANSLATE_NOOP("DownloadReason", "打开文件失败")},
    {Cause::DiskFull, "disk-full", QT_TRANSLATE_NOOP("DownloadReason", "磁盘空间不足：%1"), {T, T},
     QT_TRANSLATE_NOOP("DownloadReason", "磁盘空间不足")},
    {Cause::FileTooLarge, "file-too-large", QT_TRANSLATE_NOOP("DownloadReason", "文件超过了系统允许的大小：%1"), {T, T},
     QT_TRANSLATE_NOOP("DownloadReason", "文件超过了系统允许的大小")},
    {Cause::WriteFailed, "write-failed", QT_TRANSLATE_NOOP("DownloadReason", "无法写入文件（%1）：%2"), {Detail::SystemError, T},
     QT_TRANSLATE_NOOP("DownloadReason", "写入文件失败（%1）")},
    {Cause::SizeMismatch, "size-mismatch", QT_TRANSLATE_NOOP("DownloadReason", "文件大小不符"), {T, T}},
    {Cause::PastAnnouncedSize, "past-announced-size", QT_TRANSLATE_NOOP("DownloadReason", "服务器发来的数据超出了它告知的文件大小（%1），下载已停止"), {T, T}},
    {Cause::SaveFailed, "save-failed", QT_TRANSLATE_NOOP("DownloadReason", "无法保存下载的文件（%1）：%2"), {Detail::SystemError, T},
     QT_TRANSLATE_NOOP("DownloadReason", "保存文件失败")},
    {Cause::ChecksumMismatch, "checksum-mismatch", QT_TRANSLATE_NOOP("DownloadReason", "文件校验失败"), {T, T}},
    {Cause::UnpackNoLibrary, "unpack-no-library", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：无法加载解压组件 libarchive"), {T, T}},
    {Cause::UnpackUnreadable, "unpack-unreadable", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包已损坏或不完整"), {T, T}},
    {Cause::UnpackNoFiles, "unpack-no-files", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包已损坏，其中没有任何文件"), {T, T}},
    {Cause::UnpackDamagedEntry, "unpack-damaged-entry", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包中的“%1”已损坏"), {T, T}},
    {Cause::UnpackEncryptedEntry, "unpack-encrypted-entry", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包中的“%1”有密码保护，无法解压"), {T, T}},
    {Cause::UnpackUnsafeEntry, "unpack-unsafe-entry", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包中的“%1”不是可以安全解压的普通文件"), {T, T}},
    {Cause::UnpackUnreadableName, "unpack-unreadable-name", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包中有无法识别的文件名"), {T, T}},
    {Cause::UnpackSameName, "unpack-same-name", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包已损坏，其中不止一项名为“%1”"), {T, T}},
    {Cause::UnpackNameClash, "unpack-name-clash", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：压缩包中的“%1”名字过长，截短后与另一个文件重名"), {T, T}},
    {Cause::UnpackWriteFailed, "unpack-write-failed", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败：无法写入“%1”（%2）"), {T, Detail::SystemError}},
    {Cause::UnpackFailed, "unpack-failed", QT_TRANSLATE_NOOP("DownloadReason", "解压缩失败"), {T, T}},
    {Cause::InstallerNotStarted, "installer-not-started", QT_TRANSLATE_NOOP("DownloadReason", "无法启动组件【%1】的安装程序"), {T, T}},
    {Cause::InstallerStopped, "installer-stopped", QT_TRANSLATE_NOOP("DownloadReason", "组件【%1】的安装程序未结束就被停止"), {T, T}},
    {Cause::ModuleNotInstalled, "module-not-installed", QT_TRANSLATE_NOOP("DownloadReason", "组件【%1】的安装程序已结束，但 Wine 前缀 %2 中没有该组件"), {T, T}},
};

const CauseRow* rowOf(Cause cause)
{
    // Returns null for a cause that has no row in the table.
    const auto row = std::find_if(std::begin(kCauses), std::end(kCauses), [cause](const CauseRow& r) { return r.cause == cause; });
    return row == std::end(kCauses) ? nullptr : row;
}

const CauseRow* rowNamed(const std::string& name)
{
    // `r.name` is compared with the std::string by content, not by pointer.
    const auto row = std::find_if(std::begin(kCauses), std::end(kCauses), [&name](const CauseRow& r) { return r.name == name; });
    return row == std::end(kCauses) ? nullptr : row;
}

// How many details a source text words: 2 with "%2" in it, 1 with "%1", else 0.
size_t detailsWorded(const char* text)
{
    const std::string_view source(text);
    // "%2" is tested first because a two-detail text also holds "%1". For example, "无法写入文件（%1）：%2"
    // gives 2, "磁盘空间不足：%1" gives 1, and "文件校验失败" gives 0.
    return source.find("%2") != std::string_view::npos ? 2 : source.find("%1") != std::string_view::npos ? 1 : 0;
}

QString detailWords(Detail kind, const QString& detail)
{
    // Error details are kept as decimal text. toInt turns empty or non-numeric text into 0, so a
    // missing error detail is worded as error number 0.
    switch (kind) {
    case Detail::SystemError:
        return systemErrorWords(detail.toInt());
    case Detail::ClientError:
        return transportErrorMessage(static_cast<httplib::Error>(detail.toInt()));
    case Detail::Text:
        break;
    }
    return detail;
}

} // namespace

std::wstring DownloadReason::of(Cause cause, const std::vector<QString>& details)
{
    const CauseRow* row = rowOf(cause);
    // The default nlohmann::json object sorts its keys, so "cause" comes before "details". With no
    // indent, dump() writes no spaces, which is the prefix `words` tests for.
    nlohmann::json kept{{"cause", row ? row->name : ""}, {"details", nlohmann::json::array()}};
    for (const QString& detail : details)
        kept["details"].push_back(detail.toStdString());
    return helmkit::utf8ToWide(kept.dump());
}

std::wstring DownloadReason::ofHttpStatus(int status)
{
    // Stays OtherHttpStatus when httpStatusKind reports Other.
    Cause cause = Cause::OtherHttpStatus;
    switch (httpStatusKind(status)) {
    case HttpStatusKind::NotThere:
        cause = Cause::NotOnServer;
        break;
    case HttpStatusKind::Refused:
        cause = Cause::DownloadRefused;
        break;
    case HttpStatusKind::ServerError:
        cause = Cause::ServerError;
        break;
    case HttpStatusKind::Other:
        break;
    }
    // For example, 503 classed as ServerError is kept as
    // {"cause":"http-server-error","details":["503"]}.
    return of(cause, {QString::number(status)});
}

std::wstring DownloadReason::ofWriteError(int error, const QString& path, Cause otherwise,
                                          const std::vector<QString>& details)
{
    // These causes keep only the path and drop the error number and any details from the caller.
    if (error == ENOSPC || error == EDQUOT)
        return of(Cause::DiskFull, {path});
    if (error == EFBIG)
        return of(Cause::FileTooLarge, {path});
    // The default order is the error number, then the path, which matches WriteFailed's %1 (a
    // system error) and %2. Details from the caller replace both.
    return of(otherwise, details.empty() ? std::vector<QString>{QString::number(error), path} : details);
}

QString DownloadReason::words(const std::wstring& kept)
{
    if (kept.empty())
        return {};
    const QString asStored = QString::fromStdWString(kept);
    // Any text without this exact prefix is taken as words stored by an earlier version and shown
    // unchanged.
    if (!kept.starts_with(L"{\"cause\""))
        return asStored;
    // With exceptions off, malformed JSON gives a discarded value, which is not an object, so it
    // falls back to the stored text.
    const nlohmann::json reason = nlohmann::json::parse(helmkit::wideToUtf8(kept), nullptr, false);
    if (!reason.is_object() || !reason.contains("cause") || !reason["cause"].is_string())
        return asStored;
    const CauseRow* row = rowNamed(reason["cause"].get<std::string>());
    // This is a name unknown to this table, so the generic failure text is shown.
    if (!row)
        return tr("下载失败");
    // A missing "details" key becomes an empty array. A non-array value makes every slot count as
    // not given.
    const nlohmann::json details = reason.value("details", nlohmann::json::array());
    QString shown[kDetails];
    size_t givenDetails = 0;
    for (size_t i = 0; i < kDetails; ++i) {
        // Each slot is filled. A missing or non-string detail is worded from an empty QString, so
        // a SystemError slot becomes error 0.
        const bool given = details.is_array() && i < details.size() && details[i].is_string();
        givenDetails += given ? 1 : 0;
        shown[i] = detailWords(row->details[i], given ? QString::fromStdString(details[i].get<std::string>()) : QString());
    }
    // A reason an earlier version kept without the details the text now words.
    const char* source = row->earlier && givenDetails < detailsWorded(row->text) ? row->earlier : row->text;
    // Both at once: a name may hold "%2" itself.
    const QString text = tr(source);
    // The markers are looked for in the translated text, so a translation is filled by the markers
    // it actually holds. A text with no marker is returned without calling arg.
    if (text.contains(QLatin1String("%2")))
        return text.arg(shown[0], shown[1]);
    // With only "%1" in the text, the second detail is not shown.
    return text.contains(QLatin1String("%1")) ? text.arg(shown[0]) : text;
}
