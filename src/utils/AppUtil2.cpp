/*
 * Toasts, pixmap rounding, opening web addresses and folders, the game button caption and the
 * device id. All four toast functions go through toast(), which queues the display on the main
 * thread with a guarded parent; error and warning write their log line before queuing.
 */
#include "AppUtil2.h"

#include "db/DbUtil.h"
#include "utils/Config.h"
#include "utils/DeviceId.h"
#include "utils/Handler.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"

#include <helmkit/ini.h>
#include <helmkit/machine.h>
#include <helmkit/strings.h>

#include <widgetkit/QtToast.h>

#include <QDesktopServices>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <mutex>

namespace {

using ShowToast = void (*)(QWidget* parent, const QString& text, int theme);

// Hands the toast to the GUI thread; the parent is looked at only there.
void toast(const QString& text, QWidget* parent, ShowToast show)
{
    // The parent is captured as a QPointer, so if the widget is destroyed before the queued call
    // runs it reads as null and the main window is used instead.
    Handler::runInMain([text, parent = QPointer<QWidget>(parent), show] {
        QWidget* target = parent ? parent.data() : OvUtil::mainWindow;
        if (!target)
            return;
        // Theme is read when the toast is shown, not when it was asked for; without a config the
        // value 1 is passed.
        show(target, text, OvUtil::config ? OvUtil::config->Theme : 1);
    });
}

} // namespace

void AppUtil2::error(const FailureText& text, QWidget* parent)
{
    // Logged on the calling thread before the toast is queued, so the log entry exists even when
    // no window can show the toast.
    SPDLOG_ERROR("{}", text.words());
    toast(text.words(), parent, &QtToast::showError);
}

void AppUtil2::warning(const FailureText& text, QWidget* parent)
{
    SPDLOG_WARN("{}", text.words());
    toast(text.words(), parent, &QtToast::showWarning);
}

void AppUtil2::info(const QString& text, QWidget* parent)
{
    toast(text, parent, &QtToast::showInfo);
}

void AppUtil2::success(const QString& text, QWidget* parent)
{
    toast(text, parent, &QtToast::showSuccess);
}

QPixmap AppUtil2::roundedPixmap(QPixmap src, QSize size, int radius)
{
    if (src.isNull())
        return src;
    // Drawn at twice the requested size; for example, size 40x40 and radius 8 give an 80x80 canvas
    // with 16-pixel corners.
    const QSize canvasSize = size * 2;
    const QPixmap scaled = src.scaled(canvasSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap canvas(canvasSize);
    canvas.fill(Qt::transparent);

    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(canvas.rect(), radius * 2, radius * 2, Qt::AbsoluteSize);
    painter.setClipPath(clip);
    painter.drawPixmap(canvas.rect(), scaled);
    return canvas;
}

bool AppUtil2::openWebPage(const QUrl& url, QWidget* parent)
{
    const bool web =
        url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    // openUrl is tried only for web addresses, so a file: or any other scheme never reaches the
    // desktop handler.
    if (web && QDesktopServices::openUrl(url))
        return true;
    error(tr("无法打开网址：%1").arg(url.toString()), parent);
    return false;
}

bool AppUtil2::openFolder(const QString& folder, QWidget* parent)
{
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        return true;
    error(tr("无法打开文件夹：%1").arg(folder), parent);
    return false;
}

QString AppUtil2::gameActionText(uint64_t gameId)
{
    // Id 0 gets the launch caption without touching the database.
    if (gameId == 0)
        return tr("启动");
    const auto game = DbUtil::storage()->get_pointer<db::Game>(gameId);
    // A game missing from the database also gets the get caption.
    if (game && (game->installed || game->type == 2))
        return tr("启动");
    return tr("获取");
}

std::wstring AppUtil2::getDeviceId()
{
    static std::once_flag once;
    static std::wstring deviceId;
    // call_once makes the computation and the ini write run once per process even when several
    // threads ask at once; later calls return a copy of the cached value.
    std::call_once(once, [] {
        // newGuidString is passed to deviceIdOf as a function, not called here; whether it is used
        // is up to deviceIdOf.
        deviceId = deviceIdOf(readMachineIdentifiers(), &helmkit::newGuidString);
        helmkit::iniWriteString(L"User", L"DeviceId", deviceId, OvUtil::configPath);
    });
    return deviceId;
}
