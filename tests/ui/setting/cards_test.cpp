#include "setting_fixture.h"

#include "../tab_walk.h"

#include "../../wine/wine_prefix.h"
#include "support/stall_meter.h"

#include "db/DbUtil.h"
#include "ui/common/ProgressButton.h"
#include "ui/common/SignalMgr.h"
#include "ui/setting/EmuItemWidget.h"
#include "ui/setting/ModuleItemWidget.h"
#include "ui/setting/SettingDialog.h"
#include "utils/Config.h"
#include "utils/DownloadMgr.h"
#include "utils/EmulatorUtil.h"
#include "utils/FileRemoval.h"
#include "utils/OvUtil.h"
#include "utils/moduleutil.h"
#include "utils/web/apifox/ListBound.h"

#include <helmkit/strings.h>

#include <widgetkit/KeyboardFocus.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iostream>

namespace {

namespace fs = std::filesystem;
using settingtest::child;

constexpr int kGba = 120;
constexpr int64_t kGbaEmulator = 1200001;

// The emulator and module catalogue of the demo service in the library and the
// module registry, and a settings dialog over them.
class CardsTest : public testsupport::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        startDemoService();
        ASSERT_EQ(EmulatorUtil::updateEmulators(std::make_shared<std::string>()), 1);
        ASSERT_TRUE(testsupport::waitFor([] {
            db::Emulator row;
            return DbUtil::getById<db::Emulator>(kGbaEmulator, row);
        }));
        ASSERT_EQ(ModuleUtil::loadModules(std::make_shared<std::string>()), 1);
    }
    void TearDown() override
    {
        dialog.reset();
        AppTest::TearDown();
    }

    // Opens the dialog and waits for its install checks to fill both card lists.
    SettingDialog& openDialog()
    {
        dialog = std::make_unique<SettingDialog>(nullptr);
        dialog->show();
        child<QPushButton>(*dialog, "btnEmu")->click();
        child<QPushButton>(*dialog, "btnModule")->click();
        EXPECT_TRUE(testsupport::waitFor([this] { return cardsShown(); })) << "the install checks gave no answer";
        return *dialog;
    }

    bool cardsShown() const
    {
        return child<QListWidget>(*dialog, "lstEmu")->count() > 0 && child<QListWidget>(*dialog, "lstModule")->count() > 0;
    }

    template <typename Card>
    Card* card(const char* list, const QString& name)
    {
        auto* cards = child<QListWidget>(*dialog, list);
        for (int i = 0; i < cards->count(); ++i) {
            auto* found = qobject_cast<Card*>(cards->itemWidget(cards->item(i)));
            if (found && child<QLabel>(*found, "lblName")->text().startsWith(name))
                return found;
        }
        ADD_FAILURE() << "no card " << name.toStdString();
        return nullptr;
    }

    static QString status(const QWidget* card) { return card->findChild<QLabel*>("lblStatus")->text(); }

    db::Emulator stored(int64_t id) const
    {
        db::Emulator row;
        EXPECT_TRUE(DbUtil::getById<db::Emulator>(id, row));
        return row;
    }

    fs::path emulatorDir(const std::string& name) const { return dataDir() / "Emulator/GBA" / name; }

    // Downloads the emulator through its card and waits until the card shows it installed.
    EmuItemWidget* downloadGba()
    {
        EmuItemWidget* gba = card<EmuItemWidget>("lstEmu", "StandinGBA(GBA)");
        EXPECT_EQ(status(gba), "未安装");
        child<ProgressButton>(*gba, "btnDownload")->click();
        EXPECT_NE(gba->taskId(), 0);
        EXPECT_TRUE(testsupport::waitFor([gba] { return status(gba) == "已安装"; })) << "the download did not finish";
        return gba;
    }

    std::unique_ptr<SettingDialog> dialog;
};

TEST_F(CardsTest, AnEmulatorDownloadsFromItsCard)
{
    openDialog();
    EmuItemWidget* gba = downloadGba();
    EXPECT_TRUE(stored(kGbaEmulator).installed);
    EXPECT_TRUE(fs::exists(emulatorDir("StandinGBA") / "standin-emulator"));
    EXPECT_TRUE(child<QToolButton>(*gba, "tbSetting")->isVisibleTo(gba));
    EXPECT_FALSE(child<ProgressButton>(*gba, "btnDownload")->isVisibleTo(gba));
}

// The emulator's archive address was dropped when the service changed and the emulator
// list has not come since: the card downloads nothing and says why.
TEST_F(CardsTest, AnEmulatorWithoutItsArchiveAddressSaysWhyItCannotDownload)
{
    db::Emulator gbaRow = stored(kGbaEmulator);
    gbaRow.download_url.clear();
    DbUtil::storage()->replace(gbaRow);
    openDialog();
    EmuItemWidget* gba = card<EmuItemWidget>("lstEmu", "StandinGBA(GBA)");

    child<ProgressButton>(*gba, "btnDownload")->click();

    EXPECT_EQ(gba->taskId(), 0);
    EXPECT_EQ(uitest::toastCount(*dialog), 1);
    EXPECT_EQ(logLines("还没有从服务取得模拟器【StandinGBA】的下载地址"), 1) << logText();
    EXPECT_EQ(status(gba), "未安装");
}

TEST_F(CardsTest, TheSettingsRunKeepsTheEmulatorsEditInTheUserStoreOfTheMode)
{
    OvUtil::config->ControlMode = CONTROL_KEYBOARD;
    openDialog();
    EmuItemWidget* gba = downloadGba();
    testsupport::ScopedEnv edit("ORVANE_STANDIN_EDIT", "cfg/keys.cfg");

    child<QToolButton>(*gba, "tbSetting")->click();

    const fs::path folder = emulatorDir("StandinGBA");
    EXPECT_NE(testsupport::readFile(folder / "UserKeyBoardCfg/keys.cfg").find("standin-edited="), std::string::npos);
    EXPECT_EQ(testsupport::readFile(folder / "UserGamePadCfg/keys.cfg").find("standin-edited="), std::string::npos);
    EXPECT_NE(logText().find("control mode: KEYBOARD"), std::string::npos);
    EXPECT_TRUE(child<QToolButton>(*gba, "tbSetting")->isEnabled());
}

// A settings run that cannot start the emulator says which emulator and why.
TEST_F(CardsTest, TheSettingsRunThatCannotStartSaysWhy)
{
    openDialog();
    EmuItemWidget* gba = downloadGba();
    fs::remove(emulatorDir("StandinGBA") / "standin-emulator");

    child<QToolButton>(*gba, "tbSetting")->click();

    EXPECT_EQ(uitest::toastCount(*dialog), 1);
    EXPECT_EQ(logLines("无法运行模拟器“StandinGBA”：找不到程序“standin-emulator”"), 1) << logText();
    EXPECT_TRUE(child<QToolButton>(*gba, "tbSetting")->isEnabled());
}

TEST_F(CardsTest, RemovalEmptiesOnlyTheEmulatorsOwnFolder)
{
    openDialog();
    EmuItemWidget* gba = downloadGba();
    const fs::path folder = emulatorDir("StandinGBA");
    const fs::path neighbour = emulatorDir("Other") / "keep.txt";
    fs::create_directories(neighbour.parent_path());
    std::ofstream(neighbour) << "keep";
    const auto item = OvUtil::downloadMgr->findItem(DownloadMgr::makeItemId(EMULATOR, kGba));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->finished);
    SignalMgr hub;
    OvUtil::signalMgr = &hub;
    QSignalSpy removed(&hub, &SignalMgr::emulatorRemoved);

    settingtest::answerQuestion(QMessageBox::Ok);
    child<QToolButton>(*gba, "tbRemove")->click();
    OvUtil::signalMgr = nullptr;
    FileRemoval::waitUntilIdle();

    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_TRUE(fs::exists(neighbour));
    EXPECT_FALSE(stored(kGbaEmulator).installed);
    EXPECT_EQ(status(gba), "未安装");
    EXPECT_FALSE(item->finished) << "a new download would skip the emulator";
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.front().front().value<uint64_t>(), uint64_t(kGbaEmulator));
}

// The keys on an emulator's card: once its download has installed it, and once it is
// removed, the button pressed is gone from the card, and the focus rests on the list of
// cards with its ring, where Enter starts nothing; never on another card's download.
TEST_F(CardsTest, AButtonTheCardHidesLeavesTheFocusOnTheList)
{
    openDialog();
    child<QPushButton>(*dialog, "btnEmu")->click();
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* cards = child<QListWidget>(*dialog, "lstEmu");
    EmuItemWidget* gba = card<EmuItemWidget>("lstEmu", "StandinGBA(GBA)");
    const auto noOtherDownload = [cards, gba] {
        for (int i = 0; i < cards->count(); ++i) {
            auto* other = qobject_cast<EmuItemWidget*>(cards->itemWidget(cards->item(i)));
            if (other && other != gba && other->taskId() != 0)
                return false;
        }
        return true;
    };
    const auto press = [](QWidget* control) {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(keyboardfocus::hasKeyboardFocus(control));
        QTest::keyClick(control, Qt::Key_Return);
    };

    ASSERT_NO_FATAL_FAILURE(press(child<ProgressButton>(*gba, "btnDownload")));
    ASSERT_TRUE(testsupport::waitFor([gba] { return status(gba) == "已安装"; })) << "the download did not finish";
    EXPECT_EQ(QApplication::focusWidget(), cards) << "after the download";
    EXPECT_TRUE(keyboardfocus::hasKeyboardFocus(cards));
    QTest::keyClick(cards, Qt::Key_Return);
    EXPECT_TRUE(noOtherDownload());

    settingtest::answerQuestion(QMessageBox::Ok);
    ASSERT_NO_FATAL_FAILURE(press(child<QToolButton>(*gba, "tbRemove")));
    ASSERT_TRUE(testsupport::waitFor([gba] { return status(gba) == "未安装"; })) << "the emulator stayed";
    // The dialog is active again once its question is answered, as a window manager makes it.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(QApplication::focusWidget(), cards) << "after the removal";
    EXPECT_TRUE(keyboardfocus::hasKeyboardFocus(cards));
    QTest::keyClick(cards, Qt::Key_Return);
    EXPECT_TRUE(noOtherDownload());
    EXPECT_EQ(gba->taskId(), 0) << "Enter downloaded the emulator just removed";
}

TEST_F(CardsTest, RemovalLeavesFoldersOutsideThePlatformFolderAlone)
{
    const fs::path outside = home() / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "precious.txt") << "keep";
    fs::create_directories(dataDir() / "Emulator/GBA");
    fs::create_directory_symlink(outside, emulatorDir("Linked"));

    for (const std::string& name : {std::string(".."), std::string("Linked"), std::string("../../..")}) {
        db::Emulator row;
        row.id = 999;
        row.name = name;
        row.emu_type = kGba;
        row.installed = true;
        EmuItemWidget emulator(row, nullptr);
        settingtest::answerQuestion(QMessageBox::Ok);
        child<QToolButton>(emulator, "tbRemove")->click();
        EXPECT_FALSE(stored(999).installed) << name;
    }
    FileRemoval::waitUntilIdle();
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::exists(dataDir() / "orvane.cfg"));
}

TEST_F(CardsTest, AModuleInstallsThroughItsInstaller)
{
    fs::create_directories(home() / "wine");
    testsupport::ScopedEnv prefix("WINEPREFIX", (home() / "wine").string());
    openDialog();
    ModuleItemWidget* module = card<ModuleItemWidget>("lstModule", "Visual C++ 2010");
    EXPECT_EQ(status(module), "未安装");
    ProgressButton* install = module->installButton();

    install->click();

    EXPECT_TRUE(testsupport::waitFor([module] { return status(module) == "已安装"; })) << "the module was not installed";
    EXPECT_FALSE(install->isEnabled());
    EXPECT_EQ(install->text(), "修复");
    EXPECT_NE(testsupport::readFile(tmpDir() / "standin-installs.log").find("module=2 args=/q /norestart"), std::string::npos);
}

// The user removes the module after its install (its uninstall entry goes): the
// dialog opened again says it is not installed, and its install runs the installer
// again rather than taking the earlier download's result.
TEST_F(CardsTest, AModuleRemovedSinceItsInstallRunsItsInstallerAgain)
{
    fs::create_directories(home() / "wine");
    testsupport::ScopedEnv prefix("WINEPREFIX", (home() / "wine").string());
    for (int install = 1; install <= 2; ++install) {
        SCOPED_TRACE(install);
        openDialog();
        ModuleItemWidget* module = card<ModuleItemWidget>("lstModule", "Visual C++ 2010");
        ASSERT_EQ(status(module), "未安装");
        module->installButton()->click();
        ASSERT_TRUE(testsupport::waitFor([module] { return status(module) == "已安装"; }))
            << "the module was not installed";
        fs::remove(home() / "wine/system.reg");
    }
    const std::string installs = testsupport::readFile(tmpDir() / "standin-installs.log");
    EXPECT_EQ(std::count(installs.begin(), installs.end(), '\n'), 2) << installs;
}

// While a Windows program keeps the prefix's Wine server running, each read of the
// registry takes a Wine start: one read serves every card, made by a pool job while
// the lists show the busy overlay. Prints the window's longest stall meanwhile.
TEST_F(CardsTest, InstallChecksReadTheRegistryOnceOffTheGuiThread)
{
    SKIP_WITHOUT_WINE();
    winetest::WinePrefix prefix;
    ASSERT_TRUE(prefix.keepServerRunning());
    prefix.logWineStarts();
    const testsupport::StallMeter stalls;

    dialog = std::make_unique<SettingDialog>(nullptr);
    dialog->show();
    ASSERT_TRUE(testsupport::waitFor([&] { return !prefix.regeditRuns().empty() || cardsShown(); }));
    EXPECT_FALSE(cardsShown()) << "the cards were filled by checks on the GUI thread";
    EXPECT_TRUE(testsupport::waitFor([this] { return cardsShown(); }));
    std::cout << "longest GUI stall while the settings open: " << stalls.longest().count() << " ms\n";
    EXPECT_EQ(prefix.regeditRuns().size(), 2u) << "one regedit for each registry view";
    EXPECT_EQ(status(card<ModuleItemWidget>("lstModule", "Visual C++ 2010")), "未安装");
}

// A library holding as many emulators as a catalogue may bring (a thousand): opening
// their cards stalls the window no longer than opening the demo service's few does.
TEST_F(CardsTest, ALongEmulatorListOpensWithoutStallingTheWindow)
{
    const auto openWhileMeasuring = [this](int cards) {
        const testsupport::StallMeter stalls;
        openDialog();
        EXPECT_TRUE(testsupport::waitFor([&] { return child<QListWidget>(*dialog, "lstEmu")->count() == cards; }));
        // Closing is not opening: the cards go after the measurement.
        const auto longest = stalls.longest();
        dialog.reset();
        return longest;
    };
    std::vector<db::Emulator> rows;
    DbUtil::getAll(rows);
    const auto reference = openWhileMeasuring(static_cast<int>(rows.size()));

    const db::Emulator model = stored(kGbaEmulator);
    {
        auto storage = DbUtil::storage();
        auto transaction = storage->transaction();
        for (int64_t i = static_cast<int64_t>(rows.size()); i < static_cast<int64_t>(apifox::kMaxListEntries); ++i) {
            db::Emulator row = model;
            row.id = 5000000 + i;
            row.name = "Long" + std::to_string(i);
            storage->replace(row);
        }
        transaction.commit();
    }
    const auto longOne = openWhileMeasuring(static_cast<int>(apifox::kMaxListEntries));
    std::cout << "longest GUI stall while the cards open: " << reference.count() << " ms for " << rows.size()
              << " emulators, " << longOne.count() << " ms for " << apifox::kMaxListEntries << "\n";
    // Built at once, a thousand cards held the window for seconds; a few at a time, the
    // longest stall stays near the reference's, give or take the noise of a loaded machine.
    EXPECT_LE(longOne, reference + testsupport::stallAllowance(std::chrono::milliseconds(250)));
    EXPECT_LE(std::max(reference, longOne), testsupport::stallAllowance(std::chrono::milliseconds(400)));
}

// Tab through the settings on the emulator page, whose cards fill more than its view:
// every stop is scrolled into view and shows where it is, the card buttons included.
TEST_F(CardsTest, EveryTabStopOfTheEmulatorPageIsSeen)
{
    openDialog();
    child<QPushButton>(*dialog, "btnEmu")->click();
    dialog->resize(820, 560);
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    const std::vector<tabwalk::Stop> stops = tabwalk::expectEveryStopSeen(dialog.get());
    auto* cards = child<QListWidget>(*dialog, "lstEmu");
    const auto onCards = std::count_if(stops.begin(), stops.end(),
                                       [cards](const tabwalk::Stop& stop) { return cards->isAncestorOf(stop.widget); });
    EXPECT_GE(onCards, cards->count()) << "Tab skips cards";
}

TEST(EmulatorCard, NamesThePlatformOrUnknow)
{
    const std::pair<int, const char*> cases[] = {
        {125, "Standin(FC)"}, {146, "Standin(MAMEPlus)"}, {0, "Standin(ALLEMULATOR)"}, {128, "UNKNOW"}};
    for (const auto& [type, label] : cases) {
        db::Emulator row;
        row.name = "Standin";
        row.emu_type = type;
        EmuItemWidget card(row, nullptr);
        EXPECT_EQ(card.findChild<QLabel*>("lblName")->text(), label) << type;
    }
}

TEST(ModuleCard, AsksBeforeAVisualCppPackageThatRestartsTheSystem)
{
    const std::pair<const char*, bool> names[] = {
        {"VS2015-2022", true}, {"VS2015-2022 x64", true}, {"vs2015-2022 x64", false}, {"VS2015-202", false}};
    for (const auto& [name, asks] : names) {
        apifox::Module module;
        module.id = 7;
        module.name = name;
        ModuleItemWidget card(module, nullptr);
        bool asked = false;
        QTimer watcher;
        QObject::connect(&watcher, &QTimer::timeout, [&asked] {
            if (auto* box = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->findChild<QMessageBox*>() : nullptr) {
                asked = true;
                box->button(QMessageBox::Cancel)->click();
            }
        });
        watcher.start(20);
        card.installButton()->click();
        EXPECT_EQ(asked, asks) << name;
        EXPECT_EQ(card.taskId(), 0) << name; // no download manager: nothing starts
    }
}

} // namespace
