// The update check of the application core: asks the update host over https for the
// newest version and offers it in the update dialog.

#include "ui/update/UpdateDialog.h"
#include "ui/update/UpdateRules.h"
#include "utils/AppUtil2.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"
#include "utils/SpdlogUtil.h"
#include "utils/web/NewestRequest.h"
#include "utils/web/OvHttp.h"

#include "BuildInfo.h"

#include <helmkit/strings.h>

#include <QCoreApplication>
#include <QPointer>

namespace {

QString trCheck(const char* text)
{
    return QCoreApplication::translate("OvUtil", text);
}

} // namespace

bool OvUtil::needUpdate(bool manual, QWidget* parent)
{
    const std::string base = httpsAddress(updateBaseUrl);
    if (base.empty()) {
        AppUtil2::error(trCheck(QT_TRANSLATE_NOOP("OvUtil", "更新服务地址无效")), parent);
        return false;
    }
    // One check at a time: a check asked for while another waits (the settings' button
    // during the check after the start, or pressed twice) takes its place. Never
    // destroyed: a check may run until the process ends.
    static auto* const checks = new NewestRequest;
    auto err = std::make_shared<std::string>();
    apifox::UpdateInfo info;
    const QPointer<QWidget> owner(parent);
    const std::optional<int> code = checks->run([&] { return OVHttp::getUpdateInfo(info, err, base); });
    if (!code)
        return false;
    // The window asked from (the settings) may have gone while the check waited.
    parent = owner;
    if (*code != 1) {
        AppUtil2::error(QString::fromStdString(*err), parent);
        return false;
    }

    const VersionCheck check = compareVersions(info.version, APP_VERSION);
    if (check == VersionCheck::Same) {
        AppUtil2::info(trCheck(QT_TRANSLATE_NOOP("OvUtil", "已是最新版本")), parent);
        return false;
    }
    if (!manual && config && helmkit::utf8ToWide(info.version) == config->SkipVersion) {
        SPDLOG_INFO("skip check update. version {}", info.version);
        return false;
    }
    switch (check) {
    case VersionCheck::BadOffered:
        AppUtil2::error(trCheck(QT_TRANSLATE_NOOP("OvUtil", "服务器版本号错误")), parent);
        SPDLOG_INFO("The format of the inet version is incorrect. {}", info.version);
        return false;
    case VersionCheck::BadLocal:
        AppUtil2::error(trCheck(QT_TRANSLATE_NOOP("OvUtil", "本地版本号错误")), parent);
        SPDLOG_INFO("The format of the local version is incorrect. {}", APP_VERSION);
        return false;
    case VersionCheck::Older:
        AppUtil2::info(trCheck(QT_TRANSLATE_NOOP("OvUtil", "已是最新版本")), parent);
        SPDLOG_INFO("degraded. local {}, inet {}", APP_VERSION, info.version);
        return false;
    default:
        break;
    }
    UpdateDialog dialog(info, parent);
    return dialog.exec() == QDialog::Accepted;
}
