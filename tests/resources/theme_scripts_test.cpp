// The build makes both style sheets and the palette table from the template and the
// themes' variables files. A variable the template names but a file lacks, one that
// nothing uses, or a malformed line must stop the build with a message naming it,
// rather than leave a placeholder in a sheet (Qt would drop the rule or the whole
// sheet without a word) or a colour out of the palette.

#include "support/temp_dir.h"
#include "support/wait.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace fs = std::filesystem;

namespace {

struct ScriptRun {
    bool succeeded;
    std::string errors; // with CMake's line wrapping undone
};

ScriptRun runScript(const char* script, const QStringList& definitions)
{
    QStringList arguments;
    for (const QString& definition : definitions)
        arguments << "-D" + definition;
    arguments << "-P" << QString(ORVANE_CMAKE_SCRIPTS_DIR "/") + script;
    QProcess cmake;
    cmake.start(ORVANE_CMAKE_COMMAND, arguments);
    const bool finished = cmake.waitForFinished(static_cast<int>(testsupport::stretched(std::chrono::seconds(30)).count()));
    return {finished && cmake.exitStatus() == QProcess::NormalExit && cmake.exitCode() == 0,
            QString::fromUtf8(cmake.readAllStandardError()).simplified().toStdString()};
}

QString pathOf(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

struct SheetCase {
    const char* name;
    const char* templateText;
    const char* variables;
    const char* error; // a part of the message; nullptr when the sheet is made
};

void PrintTo(const SheetCase& sheetCase, std::ostream* out)
{
    *out << sheetCase.name;
}

constexpr const char* kTemplate = "QWidget {\n    color: @text@;\n    border: 1px solid @border@;\n}\n"
                                  "QToolTip {\n    color: @text@;\n}\n";
constexpr const char* kVariables = "# Colours; \"window\" is a palette role the sheet leaves alone.\n"
                                   "text = #112233\nborder=#445566\n\nwindow = #778899\n";

const SheetCase kSheetCases[] = {
    {"EveryPlaceholderFilledIn", kTemplate, kVariables, nullptr},
    {"VariableMissing", kTemplate, "text = #112233\n", "@border@"},
    {"VariableUnused", kTemplate, "text = #112233\nborder = #445566\nborderHover = #000000\n", "\"borderHover\""},
    {"VariableSetTwice", kTemplate, "text = #112233\nborder = #445566\ntext = #000000\n", "\"text\" is set twice"},
    {"SemicolonInValue", kTemplate, "text = #112233;\nborder = #445566\n", ":1: a semicolon"},
    {"LineWithoutEquals", kTemplate, "text #112233\nborder = #445566\n", ":1: not a \"name = value\" line"},
    {"PlaceholderNotClosed", "QWidget {\n    color: @text;\n    border-color: @border@;\n}\n",
     "text = #112233\nborder = #445566\n", "an \"@\" that starts no placeholder"},
    {"PlaceholderWithHyphen", "QWidget {\n    color: @text@;\n    border-color: @border-hover@;\n}\n",
     "text = #112233\n", "an \"@\" that starts no placeholder"},
};

class StyleSheetScript : public ::testing::TestWithParam<SheetCase> {};

TEST_P(StyleSheetScript, FillsInEveryVariableOrStops)
{
    const SheetCase& sheetCase = GetParam();
    testsupport::TempDir folder;
    const fs::path templateFile = folder.write("style.css.in", sheetCase.templateText);
    const fs::path variables = folder.write("light.vars", sheetCase.variables);
    const fs::path output = folder / "light/style.css";

    const ScriptRun run = runScript("MakeThemeStyleSheet.cmake",
                                    {"TEMPLATE=" + pathOf(templateFile), "VARIABLES=" + pathOf(variables),
                                     "OUTPUT=" + pathOf(output)});

    if (!sheetCase.error) {
        ASSERT_TRUE(run.succeeded) << run.errors;
        const std::string sheet = testsupport::readFile(output);
        const std::string body = sheet.substr(sheet.find('\n') + 1);
        EXPECT_EQ(body, "QWidget {\n    color: #112233;\n    border: 1px solid #445566;\n}\n"
                        "QToolTip {\n    color: #112233;\n}\n");
        EXPECT_EQ(sheet.rfind("/* ", 0), 0u) << "the header line is not a comment";
        return;
    }
    EXPECT_FALSE(run.succeeded);
    EXPECT_NE(run.errors.find(sheetCase.error), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Cases, StyleSheetScript, ::testing::ValuesIn(kSheetCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The palette cases start from the light theme's real variables file, with one line
// taken out or changed.
struct PaletteCase {
    const char* name;
    const char* line;        // the line of light.vars to change
    const char* replacement; // what it becomes ("" drops it)
    const char* error;
};

void PrintTo(const PaletteCase& paletteCase, std::ostream* out)
{
    *out << paletteCase.name;
}

const PaletteCase kPaletteCases[] = {
    {"RoleMissing", "shadow = #7a7f88\n", "", "lacks the palette role \"shadow\""},
    {"RoleNotAColour", "mid = #c9ccd3\n", "mid = grey\n", "\"mid\" is \"grey\", not a #rrggbb colour"},
    {"RoleWithShortColour", "link = #1d5fd6\n", "link = #1d5\n", "\"link\" is \"#1d5\""},
};

class PaletteScript : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(PaletteScript, StopsOnAMissingOrMalformedRole)
{
    const PaletteCase& paletteCase = GetParam();
    std::string variables = testsupport::readFile(fs::path(ORVANE_SOURCE_DIR) / "resources/themes/light.vars");
    const size_t at = variables.find(paletteCase.line);
    ASSERT_NE(at, std::string::npos) << "light.vars has no line " << paletteCase.line;
    variables.replace(at, std::string(paletteCase.line).size(), paletteCase.replacement);
    testsupport::TempDir folder;
    folder.write("light.vars", variables);
    const fs::path output = folder / "ThemePaletteColors.h";

    const ScriptRun run = runScript("MakeThemePalette.cmake",
                                    {"THEMES=light", "VARIABLES_DIR=" + pathOf(folder.path()),
                                     "OUTPUT=" + pathOf(output)});

    EXPECT_FALSE(run.succeeded);
    EXPECT_NE(run.errors.find(paletteCase.error), std::string::npos) << run.errors;
    EXPECT_FALSE(fs::exists(output));
}

INSTANTIATE_TEST_SUITE_P(Cases, PaletteScript, ::testing::ValuesIn(kPaletteCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
