/*
 * Small helpers for OvUtil. It makes one folder per emulator under the local game path and reports
 * the first failure as a translated message. It formats byte sizes and hh:mm:ss durations, crops
 * pixmaps through pixmill::cropRect, and translates texts the service sends through the "OV"
 * context, including '|'-joined lists.
 */
#include "utils/OvUtil.h"

#include "utils/Config.h"
#include "utils/EmuType.h"
#include "utils/SystemErrors.h"

#include <helmkit/files.h>
#include <helmkit/strings.h>
#include <pixmill/PictureShape.h>

#include <QCoreApplication>
#include <QStringList>

#include <fmt/format.h>

#include <cstdio>

QString OvUtil::makeLocalGameDirs()
{
    std::wstring romPath;
    {
        // RomPath is copied under the config's mutex and is used only in the messages.
        // localGamePath is called without the lock.
        std::lock_guard lock(config->mutex);
        romPath = config->RomPath;
    }
    const std::wstring base = config->localGamePath();
    // The first folder that cannot be made ends the loop with its message. An empty result means
    // every folder was made or already existed.
    for (const auto& entry : emuTypes) {
        if (entry.type == ALLEMULATOR)
            continue;
        const std::wstring folder = base + L"/" + helmkit::utf8ToWide(std::string(entry.name));
        int error = 0;
        if (helmkit::createDirectories(folder, &error))
            continue;
        // The message names RomPath, not the emulator folder that failed.
        const QString shown = QString::fromStdWString(romPath);
        // A link on the way that leads nowhere: a disk that is not mounted, say.
        if (helmkit::presence(folder) == helmkit::Presence::Unreachable) {
            return QCoreApplication::translate("OvUtil", "无法使用下载文件夹“%1”：它所在的磁盘或网络位置可能未连接。")
                .arg(shown);
        }
        // error is the code createDirectories set, turned into words by systemErrorWords.
        return QCoreApplication::translate("OvUtil", "无法使用下载文件夹“%1”（%2）。").arg(shown, systemErrorWords(error));
    }
    return {};
}

std::string OvUtil::formatSize(uint64_t bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB", "PB", "EB", "ZB", "YB"};
    double value = static_cast<double>(bytes);
    int unit = 0;
    // The value is divided by 1024 per step and the unit stops at YB. For example, 1536 gives
    // "1.50 KB" and 1023 gives "1023.00 B".
    while (value >= 1024 && unit < 8) {
        value /= 1024;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value, units[unit]);
    return text;
}

std::string OvUtil::formatDuration(uint64_t start, uint64_t end)
{
    // The subtraction is unsigned, so an end before start wraps around. Hours are not capped: 3725
    // gives "01:02:05" and 360000 gives "100:00:00".
    const uint64_t seconds = end - start;
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds % 3600 / 60, seconds % 60);
}

QPixmap OvUtil::cropPixmap(QSize target, const QPixmap& src)
{
    // An empty target or a null source leaves the source unchanged.
    if (target.isEmpty() || src.isNull())
        return src;
    const QRect part = pixmill::cropRect(src.size(), target);
    // No copy is made when the crop rectangle covers the whole pixmap.
    return part.size() == src.size() ? src : src.copy(part);
}

namespace {

// Language and category names the service sends, which the pages show through trOV:
// listed so that the catalogues carry their translations.
[[maybe_unused]] constexpr const char* kServiceTexts[] = {
    QT_TRANSLATE_NOOP("OV", "简体中文"), QT_TRANSLATE_NOOP("OV", "繁体中文"), QT_TRANSLATE_NOOP("OV", "日文"),
    QT_TRANSLATE_NOOP("OV", "英文"),     QT_TRANSLATE_NOOP("OV", "韩文"),     QT_TRANSLATE_NOOP("OV", "中文"),
    QT_TRANSLATE_NOOP("OV", "动作"),     QT_TRANSLATE_NOOP("OV", "射击"),     QT_TRANSLATE_NOOP("OV", "格斗"),
    QT_TRANSLATE_NOOP("OV", "赛车"),     QT_TRANSLATE_NOOP("OV", "角色扮演"), QT_TRANSLATE_NOOP("OV", "益智"),
    QT_TRANSLATE_NOOP("OV", "体育"),     QT_TRANSLATE_NOOP("OV", "冒险"),
};

} // namespace

QString trOV(const char* text)
{
    // Qt returns the text itself when the catalogue has no translation.
    return QCoreApplication::translate("OV", text);
}

QString trOVJoined(const std::string& languages)
{
    if (languages.empty())
        return {};
    // Each '|'-separated part is looked up on its own: "英文|日文" becomes the two translations joined
    // by '|' again.
    QStringList parts = QString::fromStdString(languages).split(QLatin1Char('|'));
    for (QString& part : parts)
        part = trOV(part.toUtf8().constData());
    return parts.join(QLatin1Char('|'));
}
