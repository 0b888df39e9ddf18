/*
 * Drives the settings dialog against a real settings file. Each case writes a [Set] section and
 * reloads the shared config, builds the dialog, and changes its controls. It then closes the
 * dialog with done(0) and reads the file back through a fresh Config to see what was saved.
 * storeSettings must run before the dialog is built, or the dialog reads the values left by
 * fixture setup. Any question the dialog raises is answered by an onModal handler registered
 * before the click that raises it, since an unanswered modal would block the case.
 */
#include "setting_fixture.h"

#include "../tab_walk.h"

#include "ui/setting/SettingDialog.h"
#include "utils/Config.h"
#include "utils/OvUtil.h"

#include <helmkit/paths.h>
#include <helmkit/strings.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using settingtest::child;

class SettingDialogTest : public testsupport::AppTest {
protected:
    // Replaces the settings file and reads it again.
    void storeSettings(const std::string& set)
    {
        // Truncating drops keys from an earlier call in the same case, and the [Set] header is
        // prepended so callers pass only key=value lines.
        std::ofstream(dataDir() / "orvane.cfg", std::ios::trunc) << "[Set]\n" << set;
        // Reloading the shared config makes a dialog built afterwards start from these values.
        OvUtil::config->load(OvUtil::configPath);
    }

    // Reads the file afresh rather than OvUtil::config, so a check sees only what reached the
    // disk.
    static Config saved() { return Config(OvUtil::configPath); }

    // The desktop entry that ticking the startup box creates and unticking removes.
    fs::path autostartEntry() const { return configHome() / "autostart/Orvane.desktop"; }
};

// One control-mode case: the value written, the radio button expected checked, and the value
// expected in the file after saving.
struct ModeCase {
    int stored;
    const char* checked;
    int saved;
};

class ControlModes : public SettingDialogTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ControlModes, ShowTheStoredModeAndSaveTheChecked)
{
    storeSettings("ControlMode=" + std::to_string(GetParam().stored) + "\n");
    SettingDialog dialog(nullptr);
    EXPECT_TRUE(child<QRadioButton>(dialog, GetParam().checked)->isChecked());
    // Closing with done(0) is what writes the settings, so the file is read only after it.
    dialog.done(0);
    EXPECT_EQ(saved().ControlMode, GetParam().saved);
}

// A stored 3 has no button of its own: the dialog shows rbAuto and saves 0, the same as a stored
// 0.
INSTANTIATE_TEST_SUITE_P(Modes, ControlModes,
                         ::testing::Values(ModeCase{0, "rbAuto", 0}, ModeCase{1, "rbGamepad", 1},
                                           ModeCase{2, "rbKeyboard", 2}, ModeCase{3, "rbAuto", 0}));

TEST_F(SettingDialogTest, GeneralSettingsRoundTripThroughTheFile)
{
    const fs::path games = home() / "My Games";
    // The stored values pick rbTray, rbUpdateManual, rbEN and rbThemeDark. The folder name has a
    // blank, so the path must survive the round trip with it.
    storeSettings("IsTray=1\nCheckUpdate=0\nLang=2\nTheme=2\nRomPath=" + games.string() + "\n");
    {
        SettingDialog dialog(nullptr);
        EXPECT_TRUE(child<QRadioButton>(dialog, "rbTray")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, "rbUpdateManual")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, "rbEN")->isChecked());
        EXPECT_TRUE(child<QRadioButton>(dialog, "rbThemeDark")->isChecked());
        EXPECT_EQ(child<QLineEdit>(dialog, "edtPath")->text().toStdString(), games.string());
        // Two settings are turned away from their stored values, so the file shows what the
        // dialog's controls held, not what was stored.
        child<QRadioButton>(dialog, "rbExitApp")->setChecked(true);
        child<QRadioButton>(dialog, "rbUpdateStartup")->setChecked(true);
        dialog.done(0);
    }
    const Config config = saved();
    EXPECT_FALSE(config.IsTray);
    EXPECT_TRUE(config.CheckUpdate);
    // The language is saved as NextLang, the language for the next start, not as Lang.
    EXPECT_EQ(config.NextLang, 2);
    EXPECT_EQ(config.Theme, 2);
    // RomPath is held as a wide string, so the UTF-8 path is converted before comparing.
    EXPECT_EQ(config.RomPath, helmkit::utf8ToWide(games.string()));
    EXPECT_TRUE(fs::is_directory(games / "LocalGame/FC")) << "the folders of imported games are made";
}

// Tab stops once on each group of options, on the chosen one, so that Space there keeps
// the setting, and once on the page buttons, on the page shown; every stop shows where
// it is, the check box and the radio buttons included.
TEST_F(SettingDialogTest, TabStopsOnTheChosenOptionOfEachGroup)
{
    // These values check rbExitApp, rbKeyboard, rbEN, rbUpdateManual and rbThemeDark, which are
    // exactly the radio buttons named in the expected stops.
    storeSettings("IsTray=0\nCheckUpdate=0\nLang=2\nTheme=2\nControlMode=2\n");
    SettingDialog dialog(nullptr);
    dialog.show();
    // Tab moves focus only in the active window, so the walk starts once the dialog is active.
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    QStringList stops;
    // Keeps each stop's object name, in the order the walk reports them.
    for (const tabwalk::Stop& stop : tabwalk::expectEveryStopSeen(&dialog))
        stops << stop.widget->objectName();
    // From the page's first control round to its page button, as they read.
    EXPECT_EQ(stops.join(' ').toStdString(), "chkStartup rbExitApp rbKeyboard rbEN btnPathChange btnPathOpen "
                                             "rbUpdateManual btnUpdate rbThemeDark btnClose btnRoutine");
    dialog.done(0);
}

TEST_F(SettingDialogTest, RefusesAnUnusableDownloadFolderAndKeepsTheLastGoodOne)
{
    // This is the last good folder, which every refused one must leave in place.
    const fs::path good = home() / "Games";
    const fs::path readOnly = home() / "read-only";
    fs::create_directories(readOnly);
    // With owner read and execute only, the folder exists but cannot be written to.
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
    // Empty, relative, and a path that cannot be made under /proc.
    std::vector<std::string> refused = {"", "relative/games", "/proc/no/such/folder"};
    if (geteuid() != 0) // root writes anywhere
        refused.push_back(readOnly.string());

    // Each folder gets a fresh file and dialog, so one refusal cannot carry into the next.
    for (const std::string& folder : refused) {
        storeSettings("RomPath=" + good.string() + "\n");
        SettingDialog dialog(nullptr);
        auto* path = child<QLineEdit>(dialog, "edtPath");
        path->setText(QString::fromStdString(folder));
        dialog.done(0);
        // A refusal keeps the good path in the file, in the shared config and in the edit box, and
        // it shows exactly one toast.
        EXPECT_EQ(saved().RomPath, helmkit::utf8ToWide(good.string())) << folder;
        EXPECT_EQ(OvUtil::config->RomPath, helmkit::utf8ToWide(good.string())) << folder;
        EXPECT_EQ(path->text().toStdString(), good.string()) << folder;
        EXPECT_EQ(uitest::toastCount(dialog), 1) << folder;
    }
    // Gives the owner write access back once every folder has been tried.
    fs::permissions(readOnly, fs::perms::owner_all);
}

TEST_F(SettingDialogTest, AutoStartFollowsTheSetting)
{
    {
        SettingDialog dialog(nullptr);
        // The box starts unticked, so ticking it is what must write the entry.
        child<QCheckBox>(dialog, "chkStartup")->setChecked(true);
        dialog.done(0);
    }
    const std::string text = testsupport::readFile(autostartEntry());
    const std::string program = helmkit::wideToUtf8(helmkit::modulePath());
    // The program is quoted only when its path has a blank, e.g. /tmp/a b/x gives Exec="/tmp/a
    // b/x", while /tmp/x stays bare.
    const std::string exec = program.find(' ') == std::string::npos ? program : '"' + program + '"';
    // The newlines on both sides make this match a whole Exec line, not a prefix of a longer one.
    EXPECT_NE(text.find("\nExec=" + exec + "\n"), std::string::npos) << text;
    EXPECT_NE(logText().find("set startup success"), std::string::npos);
    {
        SettingDialog dialog(nullptr);
        // On reopening, the box shows the saved setting, which confirms it was stored.
        EXPECT_TRUE(child<QCheckBox>(dialog, "chkStartup")->isChecked());
        child<QCheckBox>(dialog, "chkStartup")->setChecked(false);
        dialog.done(0);
    }
    EXPECT_FALSE(fs::exists(autostartEntry()));
}

// A save that refuses the download folder writes no auto-start entry and removes none,
// whichever way the box is ticked.
TEST_F(SettingDialogTest, ARefusedDownloadFolderLeavesTheAutoStartEntryAlone)
{
    // This earlier entry has a different Exec, so any rewrite would change its text.
    const std::string entry = "[Desktop Entry]\nType=Application\nName=Orvane\nExec=/opt/earlier/orvane\n";
    // Ticked starts with no entry, so any write would create one. Unticked starts with the entry,
    // so any removal would show.
    for (const bool startup : {true, false}) {
        SCOPED_TRACE(startup ? "startup ticked" : "startup not ticked");
        fs::remove(autostartEntry());
        if (!startup) {
            fs::create_directories(autostartEntry().parent_path());
            std::ofstream(autostartEntry()) << entry;
        }
        storeSettings("RomPath=" + (home() / "Games").string() + "\n");
        {
            SettingDialog dialog(nullptr);
            child<QCheckBox>(dialog, "chkStartup")->setChecked(startup);
            // The relative path is refused, and that refusal is what must keep this save away from
            // the entry.
            child<QLineEdit>(dialog, "edtPath")->setText("relative/games");
            dialog.done(0);
        }
        EXPECT_EQ(saved().Startup, startup) << "the other settings are saved";
        if (startup)
            EXPECT_FALSE(fs::exists(autostartEntry()));
        else
            EXPECT_EQ(testsupport::readFile(autostartEntry()), entry);
    }
}

TEST_F(SettingDialogTest, AutoStartQuotesAProgramPathWithABlank)
{
    // Inside the copy the path already has a blank, so the case skips there instead of copying
    // itself again.
    if (helmkit::wideToUtf8(helmkit::modulePath()).find(' ') != std::string::npos)
        GTEST_SKIP() << "this is the copy the case runs";
    const fs::path program = helmkit::wideToUtf8(helmkit::modulePath());
    const fs::path copy = home() / "Orvane Build/setting_tests";
    fs::create_directories(copy.parent_path());
    // The test binary is copied into a folder whose name has a blank.
    fs::copy_file(program, copy);
    // The fixture applies the theme from the theme files beside the program.
    fs::copy(program.parent_path() / "theme", copy.parent_path() / "theme", fs::copy_options::recursive);
    QProcess run;
    // Running only AutoStartFollowsTheSetting in the copy checks the Exec line against a path that
    // needs quoting.
    run.start(QString::fromStdString(copy.string()), {"--gtest_filter=SettingDialogTest.AutoStartFollowsTheSetting"});
    // Exit code 0 means every check in the copy passed, and the output is shown when one did not.
    ASSERT_TRUE(run.waitForFinished(static_cast<int>(testsupport::stretched().count())));
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
}

TEST_F(SettingDialogTest, TheLanguageInUseAsksNothingAndCancelKeepsTheChoiceForTheNextStart)
{
    // Lang 1 is the language in use, which the dialog shows as rbCN.
    OvUtil::config->Lang = 1;
    SettingDialog dialog(nullptr);
    dialog.show();
    auto* chinese = child<QRadioButton>(dialog, "rbCN");
    ASSERT_TRUE(chinese->isChecked());
    chinese->click(); // would hang on a question

    // Registered before the click, so the question raised by choosing English is cancelled.
    settingtest::answerQuestion(QMessageBox::Cancel);
    child<QRadioButton>(dialog, "rbEN")->click();
    // Cancel keeps the dialog open and English chosen, and NextLang 2 is still saved for the next
    // start.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(child<QRadioButton>(dialog, "rbEN")->isChecked());
    dialog.done(0);
    EXPECT_EQ(saved().NextLang, 2);
}

// A declined dark theme is saved when the user leaves the general page; the light
// theme stays in use, so choosing dark again must still offer the restart.
TEST_F(SettingDialogTest, TheThemeInUseDecidesWhetherARestartIsOffered)
{
    // Theme 1 is both in use and stored, so clicking the light button raises no question.
    OvUtil::themeInUse = 1;
    OvUtil::config->Theme = 1;
    SettingDialog dialog(nullptr);
    dialog.show();
    child<QRadioButton>(dialog, "rbThemeLight")->click(); // would hang on a question

    int questions = 0;
    // A second round checks that the offer comes back after the declined dark choice has been
    // saved.
    for (int round = 0; round < 2; ++round) {
        onModal([&questions](QWidget* modal) {
            ++questions;
            modal->findChild<QMessageBox*>()->button(QMessageBox::Cancel)->click();
        });
        child<QRadioButton>(dialog, "rbThemeDark")->click();
        ASSERT_TRUE(testsupport::waitFor([&] { return questions == round + 1; })) << "no restart offered";
        // Leaving the general page saves, so Theme 2 is on disk even though the restart was
        // declined.
        child<QPushButton>(dialog, "btnEmu")->click();
        EXPECT_EQ(saved().Theme, 2);
        // Back on the general page for the next round.
        child<QPushButton>(dialog, "btnRoutine")->click();
    }
    EXPECT_TRUE(dialog.isVisible());
}

TEST_F(SettingDialogTest, EnglishAndOkRestartsEvenBeforeTheMainLoopRuns)
{
    OvUtil::config->Lang = 1;
    SettingDialog dialog(nullptr);
    dialog.show();
    // With Ok, the dialog closes and the restart ends the main loop it has not yet entered.
    settingtest::answerQuestion(QMessageBox::Ok);
    child<QRadioButton>(dialog, "rbEN")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(saved().NextLang, 2);

    // The fallback goes with the case: left behind, it would end the loops of a later
    // case 10 s on (a question closed unanswered, every later wait cut short).
    QObject fallback;
    QTimer::singleShot(10000, &fallback, [] { QCoreApplication::exit(-7); });
    // The loop ends at once with the code the restart left, rather than the fallback's -7.
    EXPECT_EQ(QCoreApplication::exec(), 773);
}

TEST_F(SettingDialogTest, SwitchingToAListPageSavesAndBackDoesNot)
{
    SettingDialog dialog(nullptr);
    child<QRadioButton>(dialog, "rbKeyboard")->setChecked(true);
    child<QPushButton>(dialog, "btnRoutine")->click();
    // btnRoutine stays on the general page and saves nothing, so the file still holds 0.
    EXPECT_EQ(saved().ControlMode, 0);
    child<QPushButton>(dialog, "btnEmu")->click();
    // Opening the list page with btnEmu saves the keyboard choice as 2.
    EXPECT_EQ(saved().ControlMode, 2);
    child<QRadioButton>(dialog, "rbGamepad")->setChecked(true);
    child<QPushButton>(dialog, "btnRoutine")->click();
    // Going back with btnRoutine saves nothing again, so the gamepad choice is not written.
    EXPECT_EQ(saved().ControlMode, 2);
}

} // namespace
