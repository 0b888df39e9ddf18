#include "utils/OvUtil.h"

#include "utils/Config.h"
#include "utils/SpdlogUtil.h"
#include "utils/ThemePalette.h"

#include <helmkit/paths.h>
#include <widgetkit/KeyboardFocus.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLibraryInfo>
#include <QPalette>
#include <QResource>
#include <QStyleFactory>
#include <QTranslator>

#include <map>

namespace {

// The desktop portal's colour-scheme setting: 1 prefers dark, 2 prefers light, 0
// (or no portal) has no preference.
int portalColorScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return 0;
    QDBusMessage request = QDBusMessage::createMethodCall(
        "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
        "org.freedesktop.portal.Settings", "Read");
    request << QString("org.freedesktop.appearance") << QString("color-scheme");
    const QDBusMessage reply = bus.call(request, QDBus::Block, 1000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return 0;
    // The value comes wrapped in one or two variants, depending on the portal.
    QVariant value = reply.arguments().constFirst();
    while (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.toInt();
}

bool systemPrefersDark()
{
    switch (portalColorScheme()) {
    case 1:
        return true;
    case 2:
        return false;
    default: {
        const QPalette palette = QApplication::palette();
        return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
    }
    }
}

// The theme files lie in the folder "theme" beside the executable.
QString themeFile(int theme)
{
    const std::wstring name = theme == 2 ? L"ov_dark.rcc" : L"ov_night.rcc";
    const std::wstring folder = helmkit::joinPath(helmkit::parentPath(helmkit::modulePath()), L"theme");
    return QString::fromStdString(helmkit::wideToUtf8(helmkit::joinPath(folder, name)));
}

QString catalogue(int key)
{
    static const std::map<int, QString> catalogues{
        {1, ":/i18n/ov_zh_CN.qm"},
        {2, ":/i18n/ov_en.qm"},
        {11, ":/i18n/ov2_zh_CN.qm"},
        {12, ":/i18n/ov2_en.qm"},
    };
    const auto it = catalogues.find(key);
    return it == catalogues.end() ? QString() : it->second;
}

// Qt's own texts (the standard buttons "OK", "Cancel", ...) come from Qt's catalogue
// of the language in Qt's translations folder; without one they stay English.
void loadQtCatalogue(int lang)
{
    static QTranslator* qtTranslator = new QTranslator;
    const QString name = QStringLiteral("qtbase_") + (lang == 2 ? QStringLiteral("en") : QStringLiteral("zh_CN"));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (qtTranslator->load(name, folder)) {
        QCoreApplication::installTranslator(qtTranslator);
        SPDLOG_INFO("load translator success. {}", qtTranslator->filePath());
    } else {
        QCoreApplication::removeTranslator(qtTranslator);
        SPDLOG_WARN("no Qt catalogue {} in {}", name, folder);
    }
}

} // namespace

bool OvUtil::applyTheme()
{
    int theme = config->Theme;
    if (theme == 0)
        theme = systemPrefersDark() ? 2 : 1;
    const QString file = themeFile(theme);
    // Both files supply the same resource paths: only one theme may be registered, and
    // once, so that a later change of theme (a test's) is not hidden by an earlier file.
    for (int registered : {1, 2}) {
        while (QResource::unregisterResource(themeFile(registered))) {
        }
    }
    if (!QResource::registerResource(file)) {
        SPDLOG_ERROR("fail to register resource. {}", file);
        return false;
    }
    SPDLOG_INFO("register resource success. {}", file);
    // Fusion draws every control from the palette, so the theme's palette reaches
    // each widget the style sheet does not name; the sheet comes last, over both.
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(themePalette(theme));
    qApp->setStyleSheet("file:///:/style.css");
    // The sheet rings the keyboard's focus only, which the mark tells it; the same
    // rule keeps that focus in view and lets Enter press the button that holds it.
    keyboardfocus::install();
    themeInUse = config->Theme;
    return true;
}

bool OvUtil::loadTranslator(int lang)
{
    static QTranslator* mainTranslator = new QTranslator;
    static QTranslator* secondTranslator = new QTranslator;

    config->Lang = 1;
    bool loaded = false;
    QString wanted; // the catalogue asked for, named in the log when it does not load
    if (lang != 0) {
        config->Lang = lang;
        wanted = catalogue(lang);
        loaded = mainTranslator->load(wanted);
    } else {
        loaded = mainTranslator->load(QLocale::system(), "ov", "_", ":/i18n/");
        if (loaded) {
            const QString path = mainTranslator->filePath();
            if (path.endsWith("ov_en.qm"))
                config->Lang = 2;
            else if (path.endsWith("ov_zh_CN.qm"))
                config->Lang = 1;
        } else {
            // A system language without a catalogue of its own gets the program's
            // source language, Chinese, as it would with the setting at 1.
            SPDLOG_INFO("no catalogue for the system's languages {}", QLocale::system().uiLanguages().join(", "));
            wanted = catalogue(1);
            loaded = mainTranslator->load(wanted);
        }
    }

    if (loaded) {
        QCoreApplication::installTranslator(mainTranslator);
        SPDLOG_INFO("load translator success. {}", mainTranslator->filePath());
    } else if (wanted.isEmpty()) {
        SPDLOG_ERROR("load translator fail. no catalogue for language {}", lang);
    } else {
        SPDLOG_ERROR("load translator fail. {}", wanted);
    }
    if (secondTranslator->load(catalogue(config->Lang + 10)))
        QCoreApplication::installTranslator(secondTranslator);
    loadQtCatalogue(config->Lang);
    return loaded;
}
