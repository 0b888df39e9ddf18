/*
 * Tests applyTheme and loadTranslator. For Theme 1, 2 or 3 the look is light, dark and light
 * again; for 0 it follows the palette set for the system. applyTheme registers the theme's
 * compiled resource beside the program, so that :/style.css holds the sheet built for that look,
 * sets the application's sheet to that resource, and colours the palette from the theme's
 * variables file. loadTranslator stores the language chosen even when it finds no catalogue.
 * ThemeTest gives each test its own home and config and saves the palette. Its TearDown
 * unregisters both theme resources, restores palette and sheet and frees the config, and a last
 * suite checks that each built sheet parses.
 */
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include "support/isolated_home.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QResource>
#include <QWidget>

#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

QString themeFile(const char* name)
{
    // modulePath gives the running program's file, so the theme folder sits next to the test
    // binary.
    const fs::path program = helmkit::wideToUtf8(helmkit::modulePath());
    return QString::fromStdString((program.parent_path() / "theme" / name).string());
}

QString registeredStyleSheet()
{
    QFile file(":/style.css");
    // Empty when no theme resource is registered.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The sheet the build made for the theme from the template and its variables.
QString builtStyleSheet(const char* theme)
{
    // ORVANE_THEME_SHEETS_DIR is defined at build time and points at the sheets the build
    // produced.
    return QString::fromStdString(testsupport::readFile(fs::path(ORVANE_THEME_SHEETS_DIR) / theme / "style.css"));
}

// A settings record of its own and no desktop portal, so the palette stands for
// the system's colour scheme.
class ThemeTest : public testsupport::IsolatedHome {
protected:
    void SetUp() override
    {
        IsolatedHome::SetUp();
        OvUtil::config = new Config(helmkit::utf8ToWide((home() / "orvane.cfg").string()));
        // Saved so that a dark palette set by a case does not leak into later tests.
        savedPalette_ = QApplication::palette();
    }

    void TearDown() override
    {
        // Both files are unregistered because any case may have registered either one.
        QResource::unregisterResource(themeFile("ov_night.rcc"));
        QResource::unregisterResource(themeFile("ov_dark.rcc"));
        QApplication::setPalette(savedPalette_);
        // Cleared so that the next test does not start with a sheet already applied.
        qApp->setStyleSheet({});
        delete OvUtil::config;
        OvUtil::config = nullptr;
        IsolatedHome::TearDown();
    }

    testsupport::ScopedEnv noPortal_{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"};
    QPalette savedPalette_;
};

struct ThemeCase {
    const char* name;
    int theme;
    bool darkSystem;
    const char* look;
};

class ThemeChoice : public ThemeTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeChoice, RegistersTheThemeFileBesideTheProgram)
{
    if (GetParam().darkSystem) {
        QPalette dark;
        // A black window with white text is what a Theme of 0 must read as a dark system.
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);
    }
    OvUtil::config->Theme = GetParam().theme;

    ASSERT_TRUE(OvUtil::applyTheme());

    EXPECT_EQ(registeredStyleSheet(), builtStyleSheet(GetParam().look));
    // The application's sheet is the resource given as a file URL, not the sheet's text.
    EXPECT_EQ(qApp->styleSheet(), "file:///:/style.css");
    // applyTheme must not rewrite the stored choice, even for the unknown 3.
    EXPECT_EQ(OvUtil::config->Theme, GetParam().theme);
}

INSTANTIATE_TEST_SUITE_P(Settings, ThemeChoice,
                         ::testing::Values(ThemeCase{"Light", 1, true, "light"},
                                           ThemeCase{"Dark", 2, false, "dark"},
                                           ThemeCase{"UnknownIsLight", 3, true, "light"},
                                           ThemeCase{"SystemLight", 0, false, "light"},
                                           ThemeCase{"SystemDark", 0, true, "dark"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The colours of a theme's variables file (resources/themes/<theme>.vars) by name.
std::map<std::string, QColor> themeVariables(const char* theme)
{
    std::map<std::string, QColor> colours;
    const std::string text = testsupport::readFile(fs::path(ORVANE_SOURCE_DIR) / "resources/themes" / (std::string(theme) + ".vars"));
    for (const QString& line : QString::fromStdString(text).split('\n')) {
        const QString trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        // Blank lines, # comments and lines without = are skipped; a name given twice takes its
        // last value.
        if (trimmed.isEmpty() || trimmed.startsWith('#') || equals < 0)
            continue;
        colours[trimmed.left(equals).trimmed().toStdString()] = QColor(trimmed.mid(equals + 1).trimmed());
    }
    return colours;
}

// Each palette role with the variable that colours it.
struct PaletteRoleCase {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
    const char* variable;
};

// Some variables colour several roles; text colours both WindowText and Text.
const PaletteRoleCase kPaletteRoles[] = {
    {QPalette::Active, QPalette::Window, "window"},
    {QPalette::Active, QPalette::WindowText, "text"},
    {QPalette::Active, QPalette::Text, "text"},
    {QPalette::Active, QPalette::Base, "base"},
    {QPalette::Active, QPalette::AlternateBase, "alternateBase"},
    {QPalette::Active, QPalette::Button, "button"},
    {QPalette::Active, QPalette::Light, "light"},
    {QPalette::Active, QPalette::Midlight, "midlight"},
    {QPalette::Active, QPalette::Mid, "mid"},
    {QPalette::Active, QPalette::Dark, "dark"},
    {QPalette::Active, QPalette::Shadow, "shadow"},
    {QPalette::Active, QPalette::Highlight, "highlight"},
    {QPalette::Active, QPalette::HighlightedText, "highlightedText"},
    {QPalette::Active, QPalette::PlaceholderText, "placeholder"},
    {QPalette::Active, QPalette::Link, "link"},
    {QPalette::Active, QPalette::LinkVisited, "linkVisited"},
    {QPalette::Disabled, QPalette::Text, "disabledText"},
    {QPalette::Disabled, QPalette::Button, "disabledButton"},
    {QPalette::Disabled, QPalette::Base, "disabledBase"},
};

class ThemePaletteChoice : public ThemeTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemePaletteChoice, AppliesTheColoursOfTheVariablesFile)
{
    OvUtil::config->Theme = GetParam().theme;
    ASSERT_TRUE(OvUtil::applyTheme());

    const std::map<std::string, QColor> variables = themeVariables(GetParam().look);
    const QPalette palette = QApplication::palette();
    for (const PaletteRoleCase& entry : kPaletteRoles) {
        // A map counts a name once or not at all, so this asserts that the variable exists.
        ASSERT_EQ(variables.count(entry.variable), 1u) << entry.variable;
        // name() gives #rrggbb, so alpha is left out of the comparison.
        EXPECT_EQ(palette.color(entry.group, entry.role).name(), variables.at(entry.variable).name()) << entry.variable;
    }
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemePaletteChoice,
                         ::testing::Values(ThemeCase{"Light", 1, false, "light"},
                                           ThemeCase{"Dark", 2, false, "dark"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct LanguageCase {
    const char* name;
    int lang;
    bool loaded;
    int storedLang;
    const char* title;
    const char* qtCancel; // the standard button as Qt's own catalogue gives it
};

class LanguageChoice : public ThemeTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChoice, LoadsTheCatalogueOfTheLanguage)
{
    ASSERT_TRUE(OvUtil::applyTheme());

    EXPECT_EQ(OvUtil::loadTranslator(GetParam().lang), GetParam().loaded);

    EXPECT_EQ(OvUtil::config->Lang, GetParam().storedLang);
    // The English catalogue translates the title, while Chinese and a language without a catalogue
    // show the source text.
    EXPECT_EQ(QCoreApplication::translate("OV", "奥凡模拟器"), QString::fromUtf8(GetParam().title));
    // Qt's own catalogue must follow: Chinese gives the Chinese button text, English the source.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8(GetParam().qtCancel));
}

INSTANTIATE_TEST_SUITE_P(Settings, LanguageChoice,
                         ::testing::Values(LanguageCase{"Chinese", 1, true, 1, "奥凡模拟器", "取消"},
                                           LanguageCase{"English", 2, true, 2, "Orvane", "Cancel"},
                                           LanguageCase{"WithoutCatalogue", 3, false, 3, "奥凡模拟器", "取消"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Qt drops a whole style sheet that does not parse, leaving every widget unstyled;
// all it says is one warning line.
class StyleSheetSyntax : public ::testing::TestWithParam<const char*> {};

// Globals, because a message handler is a plain function and cannot capture.
QtMessageHandler previousHandler = nullptr;
bool parseFailed = false;

void catchParseFailure(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains("Could not parse"))
        parseFailed = true;
    // Every message is passed on, so output still reaches the previous handler.
    previousHandler(type, context, message);
}

TEST_P(StyleSheetSyntax, ParsesAsAWhole)
{
    const QString sheet = builtStyleSheet(GetParam());
    ASSERT_FALSE(sheet.isEmpty());
    // Reset for each sheet, since the flag is shared between cases.
    parseFailed = false;
    previousHandler = qInstallMessageHandler(catchParseFailure);
    QWidget widget;
    widget.setStyleSheet(sheet);
    // Polishing makes Qt apply the sheet now, so any parse warning arrives before the handler is
    // put back.
    widget.ensurePolished();
    qInstallMessageHandler(previousHandler);
    EXPECT_FALSE(parseFailed) << GetParam() << "/style.css does not parse";
}

INSTANTIATE_TEST_SUITE_P(Themes, StyleSheetSyntax, ::testing::Values("light", "dark"));

} // namespace
