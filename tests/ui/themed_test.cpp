/*
 * Gives a test a theme and the program's translation, then takes them back. applyTheme makes a
 * settings record in the private home; TearDown unregisters both theme files, clears the style
 * sheet, restores the saved palette and frees that record.
 */
#include "themed_test.h"

#include "utils/Config.h"
#include "utils/OvUtil.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QResource>

QString themeFile(const char* name)
{
    const std::string program = helmkit::wideToUtf8(helmkit::modulePath());
    // Keeps the program path up to its last slash, so a name resolves inside a theme folder beside
    // the program.
    return QString::fromStdString(program.substr(0, program.rfind('/')) + "/theme/" + name);
}

void ThemedTest::applyTheme(int theme)
{
    OvUtil::config = new Config(helmkit::utf8ToWide((home() / "orvane.cfg").string()));
    OvUtil::config->Theme = theme;
    ASSERT_TRUE(OvUtil::applyTheme());
    OvUtil::loadTranslator(2);
}

void ThemedTest::TearDown()
{
    QResource::unregisterResource(themeFile("ov_night.rcc"));
    QResource::unregisterResource(themeFile("ov_dark.rcc"));
    qApp->setStyleSheet({});
    QApplication::setPalette(savedPalette_);
    delete OvUtil::config;
    OvUtil::config = nullptr;
    IsolatedHome::TearDown();
}
